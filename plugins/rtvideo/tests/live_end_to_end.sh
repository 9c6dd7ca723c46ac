#!/usr/bin/env bash
# Live video on a real X server: Xvfb with openbox. Starts the GStreamer test
# camera and the simulated CMS (every channel's media URL pointing at the
# camera) and runs the client from a temporary installation with English
# texts. Controls are found by their accessible names through AT-SPI, as an
# assistive tool finds them: log in, open the organisation tree, double-click
# a channel and check that the selected cell shows the camera's picture; open
# the cell's and the tree's context menus; full screen and back; then close
# with the exit question: the client must end with status 0 and no crash
# report. Screenshots go to <build>/test-artifacts/live-end-to-end/.
#
#   live_end_to_end.sh <build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
artifacts=$build/test-artifacts/live-end-to-end
mkdir -p "$artifacts"

work_prefix=zevo-live-e2e
source "$source_dir/tests/support/x11/x11_session.sh"
source "$source_dir/tests/support/temporary_installation.sh"
source "$source_dir/plugins/rtvideo/tests/live_client.sh"

start_live_site
start_client_and_login 1
screenshot 2-live-view

# The organisation tree: open Root area, North gate and Gate encoder (select, Right).
for node in "Root area" "North gate" "Gate encoder"; do
  click_on 1 "$node" || { screenshot 3-no-tree; fail "the tree shows no \"$node\""; }
  xdotool key Right
done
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

# The cell's context menu, then the tree's: each shows its items, Esc closes it.
# Pop-up menus are not children of the application in the accessibility tree:
# a listener started before the click hears the menu's item come up.
menu_shows() {
  local item=$1; shift
  a11y await "$item" "menu item" --timeout 15 >"$work/await.out" 2>&1 &
  local listener=$!
  wait_for 10 grep -q listening "$work/await.out" || return 1
  "$@"
  wait "$listener"
}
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
