#!/usr/bin/env bash
# The TV-wall tab on a real X server (Xvfb with openbox), driven through
# AT-SPI by accessible names and xdotool: log in, open the wall tab, pick a
# wall, enter one of its screens, drag a camera from the camera tree onto the
# screen's middle cell and change the screen's division mode; the simulated
# CMS's own state then shows the camera in that cell and the new mode.
# Screenshots go to $ZEVO_ARTIFACT_DIR/tvwall-end-to-end/.
#
#   wall_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" tvwall-end-to-end zevo-wall-e2e tests/support/x11/client_session.sh

# The walls as the simulator holds them, written on SIGUSR1.
wall_state_now() {
  rm -f "$work/wall-state.txt"
  kill -USR1 "$cms_pid"
  wait_for 10 test -s "$work/wall-state.txt"
}
centre_of() {
  local x y w h
  read -r x y w h < <(box_of "$@") || return 1
  [ -n "${h:-}" ] || return 1
  echo "$((x + w / 2)) $((y + h / 2))"
}

start_simulator_and_profile "$source_dir/tests/support/cms/cms_simulator.xml" --wall-state "$work/wall-state.txt"
start_accessibility
start_client_and_log_in

click_on 1 "TV Wall" || { screenshot 3-no-tab; fail "no \"TV Wall\" tab"; }
a11y find "Monitor 5" --timeout 20 >/dev/null || { screenshot 3-no-screens; fail "the first wall's screens are not shown"; }
click_on 1 "Lobby wall" || { screenshot 4-no-wall; fail "the wall tree shows no \"Lobby wall\""; }
a11y find "Lobby left" --timeout 20 >/dev/null || { screenshot 4-no-lobby; fail "picking \"Lobby wall\" did not show its screens"; }
screenshot 4-lobby-wall
click_on 1 "Control room" || fail "the wall tree shows no \"Control room\""
a11y find "Monitor 2" --timeout 20 >/dev/null || { screenshot 5-no-monitor; fail "picking \"Control room\" did not show its screens"; }
screenshot 5-control-room

# A double click on a screen enters it: its cells replace the wall.
read -r mx my < <(centre_of "Monitor 2") || fail "no box for \"Monitor 2\""
xdotool mousemove "$mx" "$my" click --repeat 2 --delay 80 1
a11y find "Screen windows" --timeout 20 >/dev/null || { screenshot 6-not-entered; fail "the screen was not entered"; }
a11y find "9 windows" --timeout 10 >/dev/null || { screenshot 6-no-bar; fail "the split-mode bar is not shown"; }

# The cameras: the tree of the right pane, opened down to the camera.
click_on 1 "Cameras" || fail "no \"Cameras\" tab"
for node in "Root area" "North gate" "Gate encoder"; do
  click_on 1 "$node" || { screenshot 7-no-tree; fail "the camera tree shows no \"$node\""; }
  xdotool key Right
done
a11y find "[001] Gate camera" --timeout 20 >/dev/null || { screenshot 7-no-camera; fail "the camera tree shows no \"[001] Gate camera\""; }
screenshot 7-camera-tree

# The drag: press on the camera, move in steps over the cells, release on the middle cell (4 of 3 by 3).
read -r cx cy < <(centre_of "[001] Gate camera") || fail "no box for the camera"
read -r tx ty < <(centre_of "Screen windows") || fail "no box for the screen's cells"
xdotool mousemove "$cx" "$cy" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((cx + (tx - cx) * step / 10)) $((cy + (ty - cy) * step / 10))
  sleep 0.05
done
xdotool mouseup 1
wall_state_now || fail "the simulator wrote no wall state: $(cat "$work/cms.log")"
wait_for 20 bash -c "kill -USR1 $cms_pid; sleep 0.3; grep -q '^cell 102 4 action 1 guid PU00000000000001-AV-0-01 name Gate camera' '$work/wall-state.txt'" ||
  { screenshot 8-no-drop; fail "the CMS holds no camera in cell 4: $(cat "$work/wall-state.txt")"; }
screenshot 8-camera-dropped

click_on 1 "16 windows" || fail "no \"16 windows\" mode button"
wait_for 20 bash -c "kill -USR1 $cms_pid; sleep 0.3; grep -q '^screen 102 wall 1 division 5 ' '$work/wall-state.txt'" ||
  { screenshot 9-no-mode; fail "the CMS did not change the division: $(cat "$work/wall-state.txt")"; }
grep -q '^cell 102 4 action 1 guid PU00000000000001-AV-0-01' "$work/wall-state.txt" ||
  fail "the camera left cell 4: $(cat "$work/wall-state.txt")"
sleep 0.5
screenshot 9-sixteen-windows

click_on 1 "Back to the wall" || fail "no \"Back to the wall\" button"
a11y find "Monitor 5" --timeout 20 >/dev/null || { screenshot 10-no-wall; fail "back did not show the wall"; }
screenshot 10-back-to-the-wall

exit_client_and_pass 11
