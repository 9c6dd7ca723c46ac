#!/usr/bin/env bash
# Downloading a recording on a real X server (Xvfb with openbox), through
# AT-SPI by accessible names: the download folder set in the installed
# cu_config.xml, log in to the simulated CMS, switch to the recorded-video tab,
# pick the gate camera in the device tree window, search its records of a day,
# select the first row and press "Download": the download list shows it
# downloaded, and its file in the download folder is H.264 video with frames
# (ffprobe). Then the client ends cleanly. Screenshots go to
# $ZEVO_ARTIFACT_DIR/his-download-end-to-end/.
#
#   record_download_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" his-download-end-to-end zevo-his-download-e2e \
  plugins/rtvideo/tests/live_client.sh plugins/hisvideo/tests/record_site.sh

start_client_in_playback_tab
search_gate_camera_day 3

click_on 1 "$record_begin" --within "$lx" "$ly" $((lx + lw)) $((ly + lh)) || fail "no record row"
a11y press "Download" "push button" --timeout 20 || { screenshot 4-no-download; fail "the record list has no Download button"; }
wait_for 20 cms_asked "^GetMediaURL " || { screenshot 4-not-asked; fail "the simulator was not asked for the record's URL"; }
a11y press "Downloads" "push button" || fail "the record list has no Downloads tab"
read -r dx dy dw dh < <(box_of "Downloads" tree --timeout 20)
[ -n "${dh:-}" ] || { screenshot 4-no-list; fail "the download list is not shown"; }
a11y find "Downloaded" --within "$dx" "$dy" $((dx + dw)) $((dy + dh)) --timeout 90 >/dev/null ||
  { screenshot 4-not-downloaded; fail "the download list does not show the record downloaded"; }
screenshot 4-downloaded

mapfile -t files < <(find "$downloads" -type f)
(( ${#files[@]} == 1 )) || fail "the download folder holds not one file: ${files[*]}"
[ "$(dirname "${files[0]}")" = "$downloads" ] || fail "the download is not in the download folder itself: ${files[0]}"
probe=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=codec_name,nb_read_frames -of csv=p=0 "${files[0]}" 2>"$work/ffprobe.log")
codec=${probe%%,*}
frames=${probe##*,}
if ! [ "$codec" = h264 ] || ! (( frames > 0 )); then
  cp "${files[0]}" "$artifacts/"
  fail "ffprobe does not read the downloaded ${files[0]} as H.264 with frames: $probe $(cat "$work/ffprobe.log")"
fi

quit_client_and_check_leftovers 5
echo "PASS"
