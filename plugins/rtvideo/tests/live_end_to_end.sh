#!/usr/bin/env bash
# Live video on a real X server: Xvfb with openbox, driven by xdotool. Starts
# the GStreamer test camera and the simulated CMS (every channel's media URL
# pointing at the camera), logs in, opens the organisation tree, double-clicks
# a channel and checks that the selected cell shows the camera's picture;
# records a few seconds and takes a snapshot through the cell's tool strip
# (buttons found by accessible name over AT-SPI); then exits cleanly. The client
# runs from a copy of the installation folder whose settings send recordings
# and snapshots to the run's own folder. Screenshots go to
# <build>/test-artifacts/live-end-to-end/.
#
#   live_end_to_end.sh <build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
artifacts=$build/test-artifacts/live-end-to-end
mkdir -p "$artifacts"

work_prefix=zevo-live-e2e
source "$source_dir/tests/support/x11/x11_session.sh"
[ -x /usr/bin/python3 ] || fail "/usr/bin/python3 is missing: install the Debian package python3"
/usr/bin/python3 -c "import gi; gi.require_version('GstRtspServer', '1.0')" 2>/dev/null ||
  fail "GStreamer's RTSP server is missing: install the Debian packages python3-gi and gir1.2-gst-rtsp-server-1.0"

# The screen as raw RGB (1280 x 800 x 3 bytes) into $work/screen.rgb.
grab_screen() {
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$work/screen.rgb"
}
# Shares of near-black, near-white and cell-grey (179) pixels in the screen
# rectangle x0 y0 x1 y1 of the last grab, in percent: "black white grey".
shares() {
  /usr/bin/python3 -c "
import sys
data = open('$work/screen.rgb', 'rb').read()
x0, y0, x1, y1 = map(int, sys.argv[1:5])
black = white = grey = total = 0
for y in range(y0, y1, 4):
    for x in range(x0, x1, 4):
        o = (y * 1280 + x) * 3
        r, g, b = data[o], data[o + 1], data[o + 2]
        total += 1
        black += max(r, g, b) < 40
        white += min(r, g, b) > 215
        grey += all(abs(c - 179) < 12 for c in (r, g, b))
print(100 * black // total, 100 * white // total, 100 * grey // total)" "$@"
}

# The camera: GStreamer's RTSP server on a free port of 127.0.0.1 (a white ball on black).
/usr/bin/python3 "$source_dir/tests/support/rtsp/rtsp_test_server.py" --port 0 --path /camera1 \
  >"$work/camera.log" 2>&1 &
pids+=($!)
wait_for 30 grep -q "^PORT " "$work/camera.log" || fail "the RTSP test camera did not start: $(cat "$work/camera.log")"
camera_url="rtsp://127.0.0.1:$(awk '/^PORT / {print $2; exit}' "$work/camera.log")/camera1"

sed "s#mediaUrlTemplate=\"[^\"]*\"#mediaUrlTemplate=\"$camera_url\"#" \
  "$source_dir/tests/support/cms/cms_simulator.xml" >"$work/cms_simulator.xml"
start_simulator_and_profile "$work/cms_simulator.xml"
start_accessibility_bus
need identify imagemagick
need mkvinfo mkvtoolnix

# A copy of the installation: the client writes its settings beside itself.
install=$work/install
media=$work/media
cp -a "$build/bin" "$install"
sed -i "s#<realtime>#<realtime><rec_path>$media/record</rec_path><photo_path>$media/photo</photo_path><rec_fileformat>0</rec_fileformat><photo_format>1</photo_format>#" \
  "$install/tav/config/cu_config.xml"

"$install/ZevoClient" >"$work/client.log" 2>&1 &
client=$!
pids+=($client)
wait_for 90 xdotool search --onlyvisible --pid "$client" || { screenshot 1-no-login; fail "no login dialog: $(cat "$work/client.log")"; }
login=$(xdotool search --onlyvisible --pid "$client" | head -1)
sleep 0.5
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool mousemove --window "$login" 405 250 click 1
sleep 0.2
xdotool type --delay 30 admin
xdotool key Return

wait_for 30 xdotool search --onlyvisible --name "Simulated domain" || {
  screenshot 2-no-frame; fail "the main frame was not shown: $(cat "$work/client.log")"; }
frame=$(xdotool search --onlyvisible --name "Simulated domain" | head -1)
xdotool windowactivate --sync "$frame" 2>/dev/null || true
# Maximised, so the frame's place on the screen is known.
xdotool key --window "$frame" super+Up 2>/dev/null || true
sleep 1.5
xwininfo -id "$frame" >"$work/frame.info"
fx=$(awk '/Absolute upper-left X:/ {print $4}' "$work/frame.info")
fy=$(awk '/Absolute upper-left Y:/ {print $4}' "$work/frame.info")
fw=$(awk '/Width:/ {print $2}' "$work/frame.info")
fh=$(awk '/Height:/ {print $2}' "$work/frame.info")
screenshot 2-live-view
echo "frame ${fw}x${fh} at ${fx},${fy}"

# The organisation tree, in the panel at the frame's right: open Root area,
# North gate and Gate encoder by their arrows (each level indents 20 pixels);
# the channel "Gate camera" is then the fifth row.
panel_x=$((fx + fw - 206))
row() { echo $((fy + 86 + 18 * $1)); }
for level in 1 2 3; do
  xdotool mousemove $((panel_x + 6 + 20 * level)) "$(row "$level")" click 1
  sleep 1
done
tree_x=$((panel_x + 120))
sleep 0.5
screenshot 3-tree
# The selected cell (the large one of the six-window layout, top left) before and after.
cell=($((fx + 40)) $((fy + 80)) $((fx + 600)) $((fy + 460)))
grab_screen || fail "no screen grab"
read -r black white grey < <(shares "${cell[@]}")
(( grey >= 90 )) || fail "the empty cell is not the cells' grey (black $black%, white $white%, grey $grey%)"

xdotool mousemove "$tree_x" "$(row 4)" click --repeat 2 --delay 80 1
# The test camera's picture: a white ball on black.
playing() {
  grab_screen || return 1
  read -r black white grey < <(shares "${cell[@]}")
  (( black >= 80 && white >= 1 && grey == 0 ))
}
wait_for 30 playing || { screenshot 4-not-playing; fail "the cell shows no picture (black $black%, white $white%, grey $grey%): $(cat "$work/client.log")"; }
screenshot 4-playing
echo "cell playing: black $black%, white $white%"

# Record a few seconds and take a snapshot with the playing cell's tool-strip buttons.
# The large cell fills the left two thirds of the video area, down to two thirds
# of the frame: only its tool strip lies in that rectangle.
large_cell=("$fx" "$fy" $((fx + (panel_x - fx) * 2 / 3 + 8)) $((fy + fh * 2 / 3 + 10)))
press() { /usr/bin/python3 "$source_dir/tests/support/x11/atspi_press.py" --within "${large_cell[@]}" "$@"; }
# Button names in both languages of the installation.
press Record 录像 || { screenshot 4-no-record-button; fail "no Record button on the playing cell"; }
recorded() { local f; f=$(ls "$media"/record/*.mkv 2>/dev/null | head -1); [ -n "$f" ] && (( $(stat -c %s "$f") > 150000 )); }
wait_for 30 recorded || { screenshot 4-not-recording; fail "no recording grows in $media/record: $(ls -l "$media/record" 2>&1)"; }
press Record 录像 "Stop recording" 停止录像 || fail "the record button went away"
press Snapshot 抓拍 || fail "no Snapshot button on the playing cell"
wait_for 10 bash -c "ls '$media'/photo/*.jpg" || { screenshot 4-no-snapshot; fail "no snapshot in $media/photo: $(ls -l "$media/photo" 2>&1)"; }
recording=$(ls "$media"/record/*.mkv | head -1)
[[ $(basename "$recording") =~ ^[0-9]{14}_REC_[0-9]{2}\.mkv$ ]] || fail "recording name $(basename "$recording")"
# The stop is pressed asynchronously: the file is closed once mkvinfo reads it
# to its end and finds the cue points written at the close.
closed() {
  mkvinfo -v "$recording" >"$work/mkvinfo.txt" 2>&1 && ! grep -q "ended prematurely\|rror" "$work/mkvinfo.txt" &&
    grep -q "Cues" "$work/mkvinfo.txt"
}
wait_for 10 closed || fail "the recording is not closed: $(tail -3 "$work/mkvinfo.txt")"
probe=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 "$recording")
[[ $probe =~ ^h264,320,240,([0-9]+) ]] && (( BASH_REMATCH[1] >= 25 )) || fail "the recording is not 320x240 H.264 pictures: $probe"
snapshot=$(ls "$media"/photo/*.jpg | head -1)
[[ $(basename "$snapshot") =~ ^[0-9]{14}_IMG_[0-9]{2}\.jpg$ ]] || fail "snapshot name $(basename "$snapshot")"
[ "$(identify -format '%m %wx%h' "$snapshot")" = "JPEG 320x240" ] || fail "the snapshot is not a 320x240 JPEG: $(identify "$snapshot" 2>&1)"
echo "recorded $(basename "$recording") ($probe), snapshot $(basename "$snapshot")"

# Full screen (the eighth button of the bottom bar's left group): the cells
# cover the screen and the frame steps aside; Esc brings both back.
xdotool mousemove $((fx + 284)) $((fy + fh - 35)) click 1
full=(40 40 800 500)
covering() {
  grab_screen || return 1
  read -r black white grey < <(shares "${full[@]}")
  (( black >= 80 )) && ! xdotool search --onlyvisible --name "Simulated domain" >/dev/null
}
wait_for 10 covering || { screenshot 5-no-full-screen; fail "no full screen (black $black%)"; }
screenshot 5-full-screen
xdotool key Escape
wait_for 10 xdotool search --onlyvisible --name "Simulated domain" || { screenshot 6-still-full-screen; fail "Esc did not end full screen"; }
sleep 0.5
wait_for 10 playing || { screenshot 6-not-back; fail "the cell is not back in the frame (black $black%, grey $grey%)"; }
screenshot 6-back-from-full-screen

# Exit: close the frame and confirm the question (OK is left of the default Cancel).
xdotool windowactivate --sync "$frame" 2>/dev/null || true
xdotool key --window "$frame" alt+F4
wait_for 20 xdotool search --onlyvisible --name "Prompt|提示" || { screenshot 5-no-question; fail "no exit question"; }
sleep 0.3
question=$(xdotool search --onlyvisible --name "Prompt|提示" | head -1)
xdotool mousemove --window "$question" 133 137 click 1
wait_for 30 bash -c "! kill -0 $client" || { screenshot 5-not-ended; fail "the client did not end: $(cat "$work/client.log")"; }
wait "$client"; rc=$?
(( rc == 0 )) || fail "the client ended with $rc: $(cat "$work/client.log")"
echo "PASS"
