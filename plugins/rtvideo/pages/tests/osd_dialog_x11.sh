#!/usr/bin/env bash
# The OSD position dialog on a real X server (Xvfb with openbox): the dialog
# is mapped and the time box's green frame is on the screen where the dialog
# says the box is. A screenshot goes to
# $ZEVO_ARTIFACT_DIR/rtvideo-osd-dialog-x11/.
#
#   osd_dialog_x11.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" rtvideo-osd-dialog-x11 zevo-osd-x11
need xwininfo x11-utils
[ -x /usr/bin/python3 ] || fail "python3 is missing: install the Debian package python3"

box=$work/box
start_window_test RTVideoOsdDialogX11 "$box" "the dialog did not show its box"
# The window manager may still place the dialog: wait until the box stays put.
settled() {
  local before
  before=$(cat "$box")
  sleep 1
  [ "$(cat "$box")" = "$before" ]
}
wait_for 20 settled || fail "the box does not settle: $(cat "$box")"
read -r window x y w h <"$box"
echo "dialog window $window, box at $x $y, $w x $h"
screenshot osd-dialog

xwininfo -id "$window" >"$work/xwininfo" 2>&1 || fail "the X server knows no dialog window $window"
grep -q "Map State: IsViewable" "$work/xwininfo" || fail "the dialog window is not mapped: $(cat "$work/xwininfo")"

# Its frame is drawn in green (0, 255, 0): count the green pixels the screen
# shows inside the box's rectangle.
ffmpeg -loglevel error -y -f x11grab -video_size "${w}x${h}" -i "$DISPLAY+$x,$y" -frames:v 1 -f rawvideo \
  -pix_fmt rgb24 "$work/box.rgb" || fail "the box's part of the screen could not be read"
green=$(/usr/bin/python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
print(sum(1 for i in range(0, len(data) - 2, 3) if data[i + 1] > 200 and data[i] < 80 and data[i + 2] < 80))
' "$work/box.rgb")
frame=$(((w + h) * 2))
echo "green pixels in the box: $green (frame length $frame)"
[ "$green" -ge "$frame" ] || fail "the box's frame is not on the screen: $green green pixels, $frame expected"
echo "PASS"
