#!/usr/bin/env bash
# The record search panel on a real X server (Xvfb with openbox), through
# AT-SPI by accessible names: log in, switch to the recorded-video tab, press
# "Select channel", open the tree in the device tree window and pick a
# camera; the simulated CMS is then asked for that camera's storage servers.
# "Search" hides the tree window again. Screenshots go to
# $ZEVO_ARTIFACT_DIR/his-search-end-to-end/.
#
#   search_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" his-search-end-to-end zevo-his-search-e2e plugins/rtvideo/tests/live_client.sh

start_live_site
start_client_and_login 1
a11y press "Playback" "push button" || { screenshot 2-no-tab; fail "no recorded-video tab: $(cat "$work/client.log")"; }
a11y press "Select channel" "push button" --timeout 20 || { screenshot 2-no-panel; fail "no search panel"; }
read -r tx ty tw th < <(box_of "Device list" dialog --timeout 20)
[ -n "${th:-}" ] || { screenshot 2-no-tree-window; fail "the device tree window did not show"; }
within=(--within "$tx" "$ty" $((tx + tw)) $((ty + th)))
screenshot 2-tree-window

# The tree in the window: open Root area, North gate and Gate encoder (select, Right), pick the camera.
for node in "Root area" "North gate" "Gate encoder"; do
  click_on 1 "$node" "${within[@]}" || { screenshot 3-no-node; fail "the tree window shows no \"$node\""; }
  xdotool key Right
done
click_on 1 "Gate camera" "${within[@]}" || { screenshot 3-no-camera; fail "the tree window shows no \"Gate camera\""; }
asked() {
  kill -USR1 "$cms_pid" && grep -Eq "^GetGuMss .*guId=PU00000000000001-AV-0-01" "$work/cms-requests.log" 2>/dev/null
}
wait_for 15 asked || { screenshot 3-not-asked; fail "the simulator was not asked for the camera's storage servers"; }
screenshot 3-camera-picked

a11y press "Search" "push button" || fail "the search panel has no Search button"
a11y gone "Device list" dialog --timeout 15 || { screenshot 4-tree-stays; fail "the search left the tree window open"; }
screenshot 4-searched

a11y press "Live Video" "push button" || fail "no live-video tab"
quit_client 5
echo "PASS"
