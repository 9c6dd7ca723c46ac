#!/usr/bin/env bash
# The next login on a real X server (Xvfb with openbox): the operator picks
# the four-window layout, plays four channels into the four cells (click a
# cell, double-click a channel in the tree), and quits. The client starts
# again and the same user logs in to the same CMS: the layout is four windows
# again and each cell plays the channel it played before, with no click.
# Controls are found by their accessible names through AT-SPI. Screenshots go
# to $ZEVO_ARTIFACT_DIR/restore-end-to-end/.
#
#   restore_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" restore-end-to-end zevo-restore-e2e plugins/rtvideo/tests/live_client.sh

# The Level 2 camera is online and its channel named apart from its area.
live_site_edit() {
  sed -i -e 's#name="Level 2 camera" area="12" state="0"#name="Level 2 camera" area="12" state="1"#' \
    -e 's#name="Level 2" type="0"#name="Level 2 view" type="0"#' "$1"
}
start_live_site
start_client_and_login 1
click_on 1 "4 windows" "push button" || { screenshot 1-no-layout; fail "no four-window layout button"; }

# The play area: from the view's left edge (the layout buttons start 15 px
# in) to the splitter left of the organisation panel, from the panel's top to
# the bottom bar.
read -r lx ly lw lh < <(box_of "1 windows" "push button")
read -r dx dy dw dh < <(box_of "Device list" "push button")
left=$((lx - 15)) top=$dy right=$((dx - 35)) bottom=$((ly - 12))
half_w=$(((right - left) / 2)) half_h=$(((bottom - top) / 2))
cell_box() { # cell 0..3 of the 2x2 layout, inside its frame and caption
  local col=$(($1 % 2)) row=$(($1 / 2))
  echo $((left + col * half_w + 30)) $((top + row * half_h + 30)) \
    $((left + (col + 1) * half_w - 30)) $((top + (row + 1) * half_h - 40))
}
cell_plays() { grab_screen && shows_camera $(cell_box "$1"); }
all_four_play() {
  grab_screen || return 1
  local i
  for i in 0 1 2 3; do shows_camera $(cell_box $i) || return 1; done
}

# The tree opened down to the four channels.
open_tree_nodes 2-no-tree "Root area" "North gate" "Gate encoder" "Car park" "Car park NVR" "Level 2" "Level 2 camera"
channels=("Gate camera" "Barrier camera" "Entrance" "Level 2 view")
ids=(PU00000000000001-AV-0-01 PU00000000000001-AV-0-02 PU00000000000002-AV-0-01 PU00000000000003-AV-0-01)
for i in 0 1 2 3; do
  read -r x0 y0 x1 y1 < <(cell_box $i)
  xdotool mousemove $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) click 1
  read -r x y w h < <(box_of "${channels[$i]}") || fail "the tree shows no \"${channels[$i]}\""
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat 2 --delay 80 1
  wait_for 30 cell_plays $i || { screenshot "3-cell-$i"; fail "cell $i does not play ${channels[$i]}"; }
done
wait_for 40 all_four_play || { screenshot 3-not-playing; fail "the four cells do not all play: $(cat "$work/client.log")"; }
screenshot 3-four-playing

# What the client keeps for the next login: window i, channel i.
browse=$install/tav/config/cu_browseconfig.xml
check_remembered() {
  local i
  for i in 0 1 2 3; do
    /usr/bin/python3 - "$browse" "$i" "${ids[$i]}" <<'PY' || return 1
import sys, xml.etree.ElementTree as tree
window = tree.parse(sys.argv[1]).getroot().find("wndIndex" + sys.argv[2])
sys.exit(0 if window is not None and window.findtext("guId") == sys.argv[3] else 1)
PY
  done
}
quit_client 4
check_remembered || fail "the four windows are not remembered: $(cat "$browse")"

# The next start, the same user, the same CMS: nothing is clicked.
start_client_and_login 5
wait_for 40 all_four_play || { screenshot 5-not-restored; fail "the four cells did not come back: $(cat "$work/client.log")"; }
screenshot 5-restored
check_remembered || fail "the remembered windows changed: $(cat "$browse")"
quit_client 6
echo "PASS"
