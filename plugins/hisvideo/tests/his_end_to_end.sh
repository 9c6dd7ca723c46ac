#!/usr/bin/env bash
# Recorded video on a real X server: Xvfb with openbox, the simulated CMS and
# the client from a temporary installation with English texts. Controls are
# found by their accessible names through AT-SPI: log in, switch to the
# recorded-video tab, see its empty cells, choose four windows, hide and show
# the search panel (the cells widen by its 250 pixels), back to live video,
# then close with the exit question: the client must end with status 0 and no
# crash report. Screenshots go to $ZEVO_ARTIFACT_DIR/his-end-to-end/.
#
#   his_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" his-end-to-end zevo-his-e2e plugins/rtvideo/tests/live_client.sh

start_live_site
start_client_and_login 1
screenshot 2-live-view

a11y press "Playback" "push button" || { screenshot 3-no-tab; fail "no recorded-video tab: $(cat "$work/client.log")"; }
a11y find "4 windows" "push button" --timeout 20 >/dev/null || { screenshot 3-no-view; fail "the recorded-video view is not shown"; }
toggle="Show or hide the search panel"
read -r sx sy sw sh < <(box_of "$toggle" "push button") || fail "no search panel button"
read -r bx by bw bh < <(box_of "1 windows" "push button") || fail "no layout buttons"
# The cells: from the view's left edge to the splitter, above the bottom bar.
cells() { echo $((bx + 10)) $((sy - 150)) $(($1 - 10)) $((by - 20)); }
empty_cells() {
  grab_screen || return 1
  read -r black white grey < <(shares $(cells "$1"))
  (( grey >= 80 ))
}
wait_for 20 empty_cells "$sx" || { screenshot 3-not-empty; fail "the cells are not the empty cells' grey (grey $grey%)"; }
screenshot 3-recorded-video

a11y press "4 windows" "push button" || fail "the four-window button cannot be pressed"
wait_for 10 empty_cells "$sx" || { screenshot 4-no-four; fail "the four cells are not shown (grey $grey%)"; }
screenshot 4-four-windows

a11y press "$toggle" "push button" || fail "the search panel button cannot be pressed"
moved() { read -r nx _ < <(box_of "$toggle" "push button"); (( nx == sx + 250 )); }
wait_for 10 moved || { screenshot 5-not-wider; fail "the cells did not widen by the search panel ($sx to $nx)"; }
wait_for 10 empty_cells "$nx" || { screenshot 5-not-grey; fail "the widened cells are not grey (grey $grey%)"; }
screenshot 5-search-hidden
a11y press "$toggle" "push button" --within "$nx" "$sy" "$((nx + sw))" "$((sy + sh))" ||
  fail "the search panel button cannot be pressed again"
back() { read -r nx _ < <(box_of "$toggle" "push button"); (( nx == sx )); }
wait_for 10 back || { screenshot 6-not-back; fail "the search panel did not come back"; }

a11y press "Live Video" "push button" || fail "no live-video tab"
quit_client 7
echo "PASS"
