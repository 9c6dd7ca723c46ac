#!/usr/bin/env bash
# Live video on a real X server: Xvfb with openbox. Starts the GStreamer test
# camera and the simulated CMS (every channel's media URL pointing at the
# camera) and runs the client from a temporary installation with English
# texts. Controls are found by their accessible names through AT-SPI, as an
# assistive tool finds them: log in, open the organisation tree, double-click
# a channel and check that the selected cell shows the camera's picture;
# record a few seconds and take a snapshot through the cell's tool strip (into
# the run's own media folder); open the cell's and the tree's context menus;
# full screen and back; then close
# with the exit question: the client must end with status 0 and no crash
# report. Screenshots go to $ZEVO_ARTIFACT_DIR/live-end-to-end/.
#
#   live_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" live-end-to-end zevo-live-e2e plugins/rtvideo/tests/live_client.sh
need identify imagemagick
need mkvinfo mkvtoolnix

start_live_site
# Recordings (Matroska) and snapshots (JPEG) go to the run's own media folder.
media=$work/media
sed -i "s#<realtime>#<realtime><rec_path>$media/record</rec_path><photo_path>$media/photo</photo_path><rec_fileformat>0</rec_fileformat><photo_format>1</photo_format>#" \
  "$config"
start_client_and_login 1
screenshot 2-live-view

# The organisation tree: open Root area, North gate and Gate encoder (select, Right).
open_tree_nodes 3-no-tree "Root area" "North gate" "Gate encoder"
a11y find "Gate camera" >/dev/null || { screenshot 3-no-channel; fail "the tree shows no \"Gate camera\""; }
screenshot 3-tree

# The selected cell (the large one of the six-window layout, top left) before and after.
read -r fx fy fw fh < <(box_of "Simulated domain" filler)
cell=($((fx + 40)) $((fy + 100)) $((fx + 600)) $((fy + 460)))
grab_screen || fail "no screen grab"
read -r black white grey < <(shares "${cell[@]}")
(( grey >= 90 )) || fail "the empty cell is not the cells' grey (black $black%, white $white%, grey $grey%)"

read -r x y w h < <(box_of "Gate camera")
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat 2 --delay 80 1
# The test camera's picture: a white ball on black.
playing() {
  grab_screen || return 1
  read -r black white grey < <(shares "${cell[@]}")
  (( black >= 80 && white >= 1 && grey == 0 ))
}
wait_for 30 playing || { screenshot 4-not-playing; fail "the cell shows no picture (black $black%, white $white%, grey $grey%): $(cat "$work/client.log")"; }
screenshot 4-playing
echo "cell playing: black $black%, white $white%"

# Record a few seconds and take a snapshot with the playing cell's tool-strip
# buttons. The large cell fills the left two thirds of the video area (the
# organisation panel takes the frame's right 206 pixels), down to two thirds
# of the frame: only its tool strip lies in that rectangle.
panel_x=$((fx + fw - 206))
large_cell=("$fx" "$fy" $((fx + (panel_x - fx) * 2 / 3 + 8)) $((fy + fh * 2 / 3 + 10)))
press() { a11y press "$1" "push button" --within "${large_cell[@]}" --timeout 20 "${@:2}"; }
press Record || { screenshot 4-no-record-button; fail "no Record button on the playing cell"; }
recorded() { local f; f=$(ls "$media"/record/*.mkv 2>/dev/null | head -1); [ -n "$f" ] && (( $(stat -c %s "$f") > 150000 )); }
wait_for 30 recorded || { screenshot 4-not-recording; fail "no recording grows in $media/record: $(ls -l "$media/record" 2>&1)"; }
press Record --or "Stop recording" || fail "the record button went away"
press Snapshot || fail "no Snapshot button on the playing cell"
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
# The recording's and the snapshot's notices slide in at the screen's bottom
# right above every window, over the bottom bar's right-hand buttons: a click
# there lands on the notice (and holds it while the mouse rests on it). As a
# user does, wait until they have gone.
for notice in "Recording started" "Recording stopped" "Snapshot saved"; do
  a11y gone "$notice" --timeout 30 || { screenshot 4-notice-stays; fail "the notice \"$notice\" stays"; }
done
# The picture parameters of the playing, selected cell: the button opens the
# dialog bound to its channel; a click on the brightness track moves the thumb
# there and the new brightness reaches the simulated device at once.
click_on 1 "Picture parameters" "push button" || { screenshot 4-no-picture-button; fail "no picture-parameter button"; }
read -r sx sy sw sh < <(box_of "Brightness" filler)
[ -n "${sh:-}" ] || { screenshot 4-no-picture-dialog; fail "the picture dialog shows no brightness slider"; }
xdotool mousemove $((sx + sw * 3 / 4)) $((sy + sh / 2)) click 1
brightness_sent() {
  kill -USR1 "$cms_pid" && grep -Eq "^SetDisplayParameter .*guId=[^ ]+.* bright=[1-9]" "$work/cms-requests.log" 2>/dev/null
}
wait_for 15 brightness_sent || { screenshot 4-no-brightness; fail "the simulator received no brightness: $(cat "$work/cms-requests.log")"; }
screenshot 4-picture-parameters
echo "brightness sent: $(grep -E '^SetDisplayParameter' "$work/cms-requests.log" | tail -1)"
xdotool key Escape
# PTZ on the playing dome camera: the dialog from the bottom bar, one direction
# pressed and released with the mouse; the simulator has the move, then the stop.
click_on 1 "PTZ control" "push button" || fail "no PTZ button"
a11y find "Up left" "push button" --timeout 15 >/dev/null || { screenshot 4-no-ptz-dialog; fail "no PTZ dialog"; }
screenshot 4-ptz-dialog
ptz_sent() {
  kill -USR1 "$cms_pid" && grep "^ControlPTZCmd " "$work/cms-requests.log" 2>/dev/null | grep -Eq " direction=$1( |\$)"
}
read -r x y w h < <(box_of "Left" "push button")
[ -n "${h:-}" ] || fail "no Left button in the PTZ dialog"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) mousedown 1
wait_for 10 ptz_sent 2 || { xdotool mouseup 1; fail "the press sent no left command: $(grep PTZ "$work/cms-requests.log")"; }
ptz_sent 0 && fail "a stop came before the release"
xdotool mouseup 1
wait_for 10 ptz_sent 0 || fail "the release sent no stop: $(grep PTZ "$work/cms-requests.log")"
echo "PTZ: left on the press, stop on the release"

# The cell's context menu, then the tree's: each shows its items, Esc closes it.
menu_shows "Stop preview" \
  xdotool mousemove $(( (cell[0] + cell[2]) / 2 )) $(( (cell[1] + cell[3]) / 2 )) click 3 ||
  { screenshot 5-no-cell-menu; fail "no cell menu: $(cat "$work/await.out")"; }
screenshot 5-cell-menu
xdotool key Escape
menu_shows "Add to favourites" click_on 3 "Gate camera" ||
  { screenshot 5-no-tree-menu; fail "no tree menu: $(cat "$work/await.out")"; }
screenshot 5-tree-menu
xdotool key Escape

# Full screen: the cells cover the screen and the frame steps aside; Esc brings both back.
click_on 1 "Full screen" "push button" || fail "no full-screen button"
full=(40 40 800 500)
covering() {
  grab_screen || return 1
  read -r black white grey < <(shares "${full[@]}")
  (( black >= 80 )) && ! xdotool search --onlyvisible --name "Simulated domain" >/dev/null
}
wait_for 10 covering || { screenshot 6-no-full-screen; fail "no full screen (black $black%)"; }
screenshot 6-full-screen
xdotool key Escape
wait_for 10 xdotool search --onlyvisible --name "Simulated domain" || { screenshot 7-still-full-screen; fail "Esc did not end full screen"; }
wait_for 10 playing || { screenshot 7-not-back; fail "the cell is not back in the frame (black $black%, grey $grey%)"; }
screenshot 7-back-from-full-screen

# Exit: close the frame and confirm the question with its OK button.
quit_client 8
echo "PASS"
