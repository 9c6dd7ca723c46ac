# Sourced by the recorded-video end-to-end runs (record_play_end_to_end.sh,
# record_download_end_to_end.sh) after x11_session.sh, temporary_installation.sh
# and plugins/rtvideo/tests/live_client.sh, with `build`, `source_dir`,
# `artifacts` and `work` set. Gives the storage server (GStreamer's RTSP server
# serving a Matroska recording, closed by the storage server's end-of-record
# packet), the simulated CMS whose record URLs point at it, the client's
# installation of this run with its download folder ($downloads), and the
# search of the gate camera's records of one day through the search panel.
# The window tour takes the storage server alone (start_storage_server).

record_day=2026-01-01 # the day of the simulator's record list
record_begin="$record_day 00:00:00" # its first row

# The recording $1: $2 seconds (ten by default) of a moving test picture
# (H.264, a key frame a second) with G.711 A-law sound, as a storage server
# keeps it.
make_recording() {
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=8000 -t "${2:-10}" \
    -c:v libx264 -preset ultrafast -g 25 -bf 0 -profile:v baseline -pix_fmt yuv420p \
    -c:a pcm_alaw -ar 8000 -ac 1 "$1" >"$work/ffmpeg.log" 2>&1 ||
    fail "ffmpeg could not make the recording: $(cat "$work/ffmpeg.log")"
}

# The storage server with a recording of $1 seconds (ten by default); sets
# $record_url.
start_storage_server() {
  need ffprobe ffmpeg
  make_recording "$work/record.mkv" "${1:-10}"
  /usr/bin/python3 "$source_dir/tests/support/rtsp/rtsp_test_server.py" --port 0 --path /record \
    --file "$work/record.mkv" --end-marker --transport tcp >"$work/storage.log" 2>&1 &
  pids+=($!)
  wait_for 30 grep -q "^PORT " "$work/storage.log" || fail "the storage server did not start: $(cat "$work/storage.log")"
  record_url="rtsp://127.0.0.1:$(awk '/^PORT / {print $2; exit}' "$work/storage.log")/record"
}

# Every channel's URL at the storage server (the hook of start_live_site).
live_site_edit() {
  sed -i "s#mediaUrlTemplate=\"[^\"]*\"#mediaUrlTemplate=\"$record_url\"#" "$1"
}

# The storage server, the simulated CMS, the accessibility bus and the
# client's installation; downloads go to $downloads, set in the installed
# cu_config.xml before the start, as an operator's earlier choice.
start_record_site() {
  need pgrep procps
  start_storage_server
  start_live_site
  downloads=$work/downloads
  mkdir -p "$downloads"
  sed -i "s#</CU>#    <history>\n        <download_path>$downloads</download_path>\n    </history>\n</CU>#" "$config"
  grep -q "<download_path>$downloads</download_path>" "$config" || fail "the download folder is not set in $config"
}

# Whether the simulator received a request matching the pattern $1.
cms_asked() {
  rm -f "$work/cms-requests.log"
  kill -USR1 "$cms_pid" && wait_for 5 test -s "$work/cms-requests.log" && grep -Eq "$1" "$work/cms-requests.log"
}

# Types the date $2 into the search panel's date picker named $1; the frame is
# activated first, as the device tree window may hold the keyboard.
type_date() {
  activate_window "$frame" || true
  a11y focus "$1" "spin button" >/dev/null || fail "the search panel has no date picker \"$1\""
  a11y focused "$1" "spin button" --timeout 10 >/dev/null || fail "the date picker \"$1\" got no keyboard focus"
  xdotool key ctrl+a
  xdotool type --delay 30 "$2"
}

# The recorded-video tab with one window; $1 names the screenshots of a failure.
open_playback_tab() {
  a11y press "Playback" "push button" || { screenshot "$1-no-tab"; fail "no recorded-video tab: $(cat "$work/client.log")"; }
  a11y press "1 windows" "push button" --timeout 20 || { screenshot "$1-no-view"; fail "the recorded-video view is not shown"; }
}

# The site, the client logged in and its recorded-video tab with one window.
start_client_in_playback_tab() {
  start_record_site
  start_client_and_login 1
  open_playback_tab 2
}

# In the recorded-video tab: the gate camera picked in the device tree window,
# the day $record_day searched on its storage server; waits for the record list
# and sets ($lx $ly $lw $lh) to its box. $1 names the screenshots of a failure.
search_gate_camera_day() {
  a11y press "Select channel" "push button" --timeout 20 || { screenshot "$1-no-panel"; fail "no search panel"; }
  local tx ty tw th node
  read -r tx ty tw th < <(box_of "Device list" dialog --timeout 20)
  [ -n "${th:-}" ] || { screenshot "$1-no-tree-window"; fail "the device tree window did not show"; }
  local within=(--within "$tx" "$ty" $((tx + tw)) $((ty + th)))
  for node in "Root area" "North gate" "Gate encoder"; do
    click_on 1 "$node" "${within[@]}" || { screenshot "$1-no-node"; fail "the tree window shows no \"$node\""; }
    xdotool key Right
  done
  click_on 1 "Gate camera" "${within[@]}" || { screenshot "$1-no-camera"; fail "the tree window shows no \"Gate camera\""; }
  wait_for 15 cms_asked "^GetGuMss .*guId=PU00000000000001-AV-0-01" ||
    { screenshot "$1-not-asked"; fail "the simulator was not asked for the camera's storage servers"; }

  type_date "Begin" "$record_day"
  type_date "End" "$record_day"
  screenshot "$1-search-panel"
  a11y press "Search" "push button" || fail "the search panel has no Search button"
  wait_for 20 cms_asked "^GetMssStoreLog .*begTime=$record_day 00:00:00.*endTime=$record_day 23:59:59" || {
    screenshot "$1-not-searched"; fail "the simulator was not asked for the records of $record_day: $(grep StoreLog "$work/cms-requests.log")"; }
  read -r lx ly lw lh < <(box_of "Records" tree --timeout 20)
  [ -n "${lh:-}" ] || { screenshot "$1-no-list"; fail "the record list is not shown"; }
  a11y find "$record_begin" --within "$lx" "$ly" $((lx + lw)) $((ly + lh)) --timeout 20 >/dev/null ||
    { screenshot "$1-no-rows"; fail "the record list shows no record beginning $record_begin"; }
  screenshot "$1-records"
}

# Ends the client cleanly ($1 names the screenshots of a failure) and checks
# that nothing started from its installation is left running.
quit_client_and_check_leftovers() {
  quit_client "$1"
  local left
  left=$(pgrep -a -f "$install/" || true)
  [ -z "$left" ] || fail "processes of the client are left: $left"
}
