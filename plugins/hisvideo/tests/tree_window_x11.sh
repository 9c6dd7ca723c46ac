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
# The window manager may still place the window: wait until the window and the
# X server agree on where it is.
settled() {
  local sx sy sw sh shown
  read -r sx sy sw sh _ <"$geometry"
  shown=$(xdotool getwindowgeometry "$window" | tr -d '\n' |
    sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2 \3 \4/p')
  [ "$shown" = "$sx $sy $sw $sh" ]
}
wait_for 20 settled || fail "the window and the X server disagree on its place: $(cat "$geometry") / $(xdotool getwindowgeometry "$window")"
read -r x y w h _ <"$geometry"
echo "shown at $x $y, $w x $h"

# Drags from the pressed point further at each call until the window reports
# what `check` wants: the window manager takes the drag over only once the
# window has handled the press and the pointer has passed the drag distance,
# and counts from where the pointer is then, so the pointer keeps moving until
# it does (up to 300 pixels, room for a window slow to take the press on a
# loaded machine: one took it 156 pixels into the drag; then a pixel to and
# fro). Two pixels a call over the first 20, where the drag is taken over;
# then six, so the way the window must follow takes a few calls, however long
# a call takes on a loaded machine (one took 0.8 s). `travelled` is the
# pointer's way so far.
drag_from() {
  px=$1 py=$2 steps=0 travelled=0
  xdotool mousemove "$px" "$py" mousedown 1
}
drag_on() {
  steps=$((steps + 1))
  if ((steps <= 10)); then
    travelled=$((steps * 2))
  elif ((travelled < 294)); then
    travelled=$((travelled + 6))
  else
    travelled=$((300 - steps % 2))
  fi
  xdotool mousemove $((px + travelled)) $((py + travelled))
  check
}

# Sizing by the lower right corner: at least 38 wider and 28 taller.
drag_from $((x + w - 2)) $((y + h - 2))
check() {
  read -r nx ny nw nh _ <"$geometry"
  [ "$nw" -ge $((w + 38)) ] && [ "$nh" -ge $((h + 28)) ]
}
wait_for 20 drag_on || {
  xdotool mouseup 1
  fail "the corner drag did not size the window: $(cat "$geometry")"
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
drag_from $((x2 + 60)) $((y2 + 8))
check() {
  local position
  position=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  read -r nx ny <<<"$position"
  [ "${nx:-0}" -ge $((x2 + 48)) ] && [ "${ny:-0}" -ge $((y2 + 38)) ]
}
wait_for 20 drag_on || {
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
