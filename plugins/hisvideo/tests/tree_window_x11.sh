#!/usr/bin/env bash
# The device tree window on a real X server (Xvfb with openbox): it has no
# system frame, yet the window manager sizes it by its lower right corner and
# moves it by its caption, as the operator drags them with the mouse (xdotool).
# A screenshot goes to $ZEVO_ARTIFACT_DIR/hisvideo-tree-window-x11/.
#
#   tree_window_x11.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" hisvideo-tree-window-x11 zevo-treewindow-x11
need xprop x11-utils

geometry=$work/geometry
start_window_test HisVideoTreeWindowX11 "$geometry" "the tree window did not show"
wait_for 20 xdotool search --onlyvisible --name "Device list" || fail "no window named Device list"
window=$(xdotool search --onlyvisible --name "Device list" | head -1)
activate_window "$window" || true
# Where the X server has the window: "x y width height".
shown_geometry() {
  xdotool getwindowgeometry "$window" | tr -d '\n' |
    sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2 \3 \4/p'
}
# The window manager may still place the window: wait until the window and the
# X server agree on where it is.
settled() {
  local sx sy sw sh
  read -r sx sy sw sh _ <"$geometry"
  [ "$(shown_geometry)" = "$sx $sy $sw $sh" ]
}
wait_for 20 settled || fail "the window and the X server disagree on its place: $(cat "$geometry") / $(xdotool getwindowgeometry "$window")"
read -r x y w h _ <"$geometry"
echo "shown at $x $y, $w x $h"

# Presses at ($1, $2), then moves the pointer to and fro between two points
# just past the drag distance until `taken` sees the window change: the
# window manager takes the drag over only once the window has handled the
# press and a move, and counts from where the pointer is then, which on a
# loaded machine comes late. From there the pointer goes on $3 pixels right
# and down and `check` must see what the drag wants; `travelled` is the
# pointer's way from the press. However late the window manager takes over,
# the way after it is the same.
drag() {
  local px=$1 py=$2 way=$3 wiggles=0 near=12 step
  xdotool mousemove "$px" "$py" mousedown 1
  wiggle() {
    wiggles=$((wiggles + 1))
    near=$((12 + wiggles % 2 * 2))
    xdotool mousemove $((px + near)) $((py + near))
    taken
  }
  wait_for 20 wiggle || return 1
  for ((step = 5; step <= way; step += 5)); do
    xdotool mousemove $((px + near + step)) $((py + near + step))
  done
  travelled=$((near + way))
  wait_for 20 check
}

# Sizing by the lower right corner: at least 38 wider and 28 taller.
taken() {
  local sx sy sw sh
  read -r sx sy sw sh <<<"$(shown_geometry)"
  [ "${sw:-$w}" -ne "$w" ] || [ "${sh:-$h}" -ne "$h" ]
}
check() {
  read -r nx ny nw nh _ <"$geometry"
  [ "$nw" -ge $((w + 38)) ] && [ "$nh" -ge $((h + 28)) ]
}
drag $((x + w - 2)) $((y + h - 2)) 60 || {
  xdotool mouseup 1
  fail "the corner drag did not size the window: $(cat "$geometry") / $(xdotool getwindowgeometry "$window")"
}
xdotool mouseup 1
# The window manager gives the last size after the button is let go.
wait_for 20 settled || fail "the window and the X server disagree on its size: $(cat "$geometry") / $(xdotool getwindowgeometry "$window")"
read -r x2 y2 w2 h2 self <"$geometry"
[ "$self" -eq 0 ] || fail "the window sized itself: the window manager took no resize over"
[ "$x2" -eq "$x" ] && [ "$y2" -eq "$y" ] || fail "sizing by the lower right corner moved the window: $x2 $y2"
[ "$w2" -le $((w + travelled)) ] && [ "$h2" -le $((h + travelled)) ] ||
  fail "the window grew more than dragged ($travelled pixels): $w2 x $h2"
echo "sized to $w2 x $h2"

# Moving by the caption: at least 48 right and 38 down; the size stays. While the window
# manager moves it, the X server knows where the window is; the window itself
# hears of its place when the move ends.
taken() {
  local sx sy
  read -r sx sy _ <<<"$(shown_geometry)"
  [ "${sx:-$x2}" -ne "$x2" ] || [ "${sy:-$y2}" -ne "$y2" ]
}
check() {
  local nx ny
  read -r nx ny _ <<<"$(shown_geometry)"
  [ "${nx:-0}" -ge $((x2 + 48)) ] && [ "${ny:-0}" -ge $((y2 + 38)) ]
}
drag $((x2 + 60)) $((y2 + 8)) 60 || {
  xdotool mouseup 1
  fail "the caption drag did not move the window: $(xdotool getwindowgeometry "$window")"
}
xdotool mouseup 1
moved() {
  read -r x3 y3 w3 h3 _ <"$geometry"
  [ "$x3" -ge $((x2 + 48)) ] && [ "$y3" -ge $((y2 + 38)) ]
}
wait_for 20 moved || fail "the window did not hear of its new place: $(cat "$geometry")"
[ "$w3" -eq "$w2" ] && [ "$h3" -eq "$h2" ] || fail "moving changed the size: $w3 x $h3"
echo "moved to $x3 $y3"
screenshot moved
echo "PASS"
