#!/usr/bin/env bash
# The device-status tab on a real X server: Xvfb with openbox, the simulated
# CMS with its sample organisation and the client from a temporary
# installation with English texts. Controls are found by their accessible
# names through AT-SPI: log in, open the tab, open the root area and choose
# "Car park" (its NVR on line, the summary counting it), then take the NVR off
# line in the simulator (its states file and SIGUSR2, which pushes the online
# notice): its icon turns to the off-line picture and the summary counts it
# off line. Then the client is closed with the exit question.
# Screenshots go to $ZEVO_ARTIFACT_DIR/devstatus-end-to-end/.
#
#   devstatus_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" devstatus-end-to-end zevo-devstatus-e2e plugins/rtvideo/tests/live_client.sh

# The simulator's sample organisation; device states come from this file on SIGUSR2.
states=$work/device-states.txt
: >"$states"
cp "$source_dir/tests/support/cms/cms_simulator.xml" "$work/cms_simulator.xml"
start_simulator_and_profile "$work/cms_simulator.xml" --device-states "$states"
start_accessibility
make_english_installation
start_client_and_login 1
screenshot 1-live-view

a11y press "Device Status" "push button" || { screenshot 2-no-tab; fail "no device-status tab: $(cat "$work/client.log")"; }
a11y find "Regions" --timeout 20 >/dev/null || { screenshot 2-no-view; fail "the device-status view is not shown"; }
a11y find "Region:  On line:  Off line:  Online rate:  " label --timeout 20 >/dev/null ||
  { screenshot 2-no-summary; fail "the summary bar shows no labels"; }
click_on 1 "Root area" || { screenshot 2-no-tree; fail "the region tree shows no root area"; }
a11y find "Region: Root area  On line: 0  Off line: 0  Online rate: 0%" label --timeout 20 >/dev/null ||
  { screenshot 3-root-area; fail "the root area's summary is not shown"; }
click_on 1 "Car park" || { screenshot 3-no-car-park; fail "the root area did not open to Car park"; }
a11y find "Car park NVR, on line" --timeout 20 >/dev/null || { screenshot 4-no-device; fail "Car park's NVR is not shown on line"; }
a11y find "Region: Car park  On line: 1  Off line: 0  Online rate: 100%" label --timeout 20 >/dev/null ||
  { screenshot 4-no-summary; fail "Car park's summary is not shown"; }
screenshot 4-car-park

# The icon's box, to see its picture change on the screen too: the off-line
# picture carries a red mark (the count of its red pixels).
read -r ix iy iw ih < <(box_of "Car park NVR, on line") || fail "no box for the device"
red_pixels() {
  grab_screen || return 1
  /usr/bin/python3 -c "
import sys
data = open('$work/screen.rgb', 'rb').read()
x0, y0, x1, y1 = map(int, sys.argv[1:5])
red = total = 0
for y in range(y0, y1):
    for x in range(x0, x1):
        o = (y * 1280 + x) * 3
        r, g, b = data[o], data[o + 1], data[o + 2]
        total += 1
        red += r > 150 and g < 110 and b < 110
print(red)" "$ix" "$iy" "$((ix + iw))" "$((iy + ih))"
}
(( $(red_pixels) == 0 )) || fail "the on-line icon already shows the off-line mark"

echo "PU00000000000002 0" >"$states"
kill -USR2 "$cms_pid" || fail "the simulator is gone"
a11y find "Car park NVR, off line" --timeout 20 >/dev/null || { screenshot 5-still-online; fail "the NVR's icon did not change"; }
a11y find "Region: Car park  On line: 0  Off line: 1  Online rate: 0%" label --timeout 20 >/dev/null ||
  { screenshot 5-no-count; fail "the summary does not count the NVR off line"; }
marked() { (( $(red_pixels) >= 3 )); }
wait_for 10 marked || { screenshot 5-no-mark; fail "the icon at $ix $iy ($iw x $ih) shows no off-line mark ($(red_pixels) red pixels)"; }
screenshot 5-device-off-line

quit_client 6
echo "PASS"
