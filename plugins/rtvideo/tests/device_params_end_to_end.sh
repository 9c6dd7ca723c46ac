#!/usr/bin/env bash
# A device's parameters on a real X server (Xvfb with openbox), driven through
# AT-SPI by accessible names: log in, open the tree, right-click a device and
# pick "Device parameters", go to the DDNS page, change the domain name and
# press Apply, then OK. The simulated CMS must then hold the new name, and
# every other DDNS field as it was. Screenshots go to
# $ZEVO_ARTIFACT_DIR/device-params-end-to-end/.
#
#   device_params_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" device-params-end-to-end zevo-devparam-e2e tests/support/x11/client_session.sh

# The simulator's device settings, as it writes them on SIGUSR1.
settings_now() { simulator_writes "$work/settings.txt"; }
ddns_of() { grep "^DdnsConfig|PU00000000000001 " "$work/settings.txt" | grep -v " account=" | sort; }

start_simulator_and_profile "$source_dir/tests/support/cms/cms_simulator.xml" --settings-file "$work/settings.txt"
start_accessibility
settings_now || fail "the simulator wrote no settings: $(cat "$work/cms.log")"
ddns_of >"$work/ddns-before.txt"
grep -q " account=camera.dyndns.org" "$work/settings.txt" || fail "the simulator has no DDNS record for the device"

start_client_and_log_in

open_tree_nodes 3-no-tree "Root area" "North gate"
a11y find "Gate encoder" >/dev/null || { screenshot 3-no-device; fail "the tree shows no \"Gate encoder\""; }

# The device's context menu: its first item opens the sheet.
menu_shows "Device parameters" click_on 3 "Gate encoder" ||
  { screenshot 4-no-menu; fail "no device menu: $(cat "$work/await.out")"; }
screenshot 4-device-menu
xdotool key Down Return

a11y find "Manufacturer" --timeout 20 >/dev/null || { screenshot 5-no-sheet; fail "the device sheet did not open"; }
screenshot 5-sheet
# Inside the frameless sheet Qt's AT-SPI bridge gives boxes relative to the
# sheet's window; those are moved by the window's place on the screen.
sheet_window=$(xdotool search --onlyvisible --name "^Device parameters\$" | head -1)
[ -n "$sheet_window" ] || fail "no sheet window"
eval "$(xdotool getwindowgeometry --shell "$sheet_window")"
sheet_box() {
  local x y w h
  read -r x y w h < <(box_of "$@")
  [ -n "${h:-}" ] || return 1
  (( x < X )) && { x=$((x + X)); y=$((y + Y)); }
  echo "$x $y $w $h"
}
# The page list's row of the DDNS page, by its name.
sheet_box "Pages" >/dev/null || fail "the sheet has no page list"
read -r rx ry rw rh < <(sheet_box "DDNS" "check box") || { screenshot 6-no-ddns-row; fail "the page list has no DDNS row"; }
xdotool mousemove $((rx + rw / 2)) $((ry + rh / 2)) click 1
a11y focus "Domain name" text || { screenshot 6-no-ddns; fail "no DDNS page"; }
screenshot 6-ddns-page
xdotool key ctrl+a
xdotool type --delay 20 gate.example.org
a11y press "Apply" "push button" || fail "no Apply button"
has_new_name() { settings_now && grep -q " account=gate.example.org" "$work/settings.txt"; }
wait_for 15 has_new_name ||
  { screenshot 7-not-applied; fail "the simulator did not get the new domain name: $(grep DdnsConfig "$work/settings.txt")"; }
settings_now
ddns_of >"$work/ddns-after.txt"
diff "$work/ddns-before.txt" "$work/ddns-after.txt" >/dev/null ||
  fail "other DDNS fields changed: $(diff "$work/ddns-before.txt" "$work/ddns-after.txt")"
screenshot 7-applied
a11y press "OK" "push button" || fail "no OK button"
a11y gone "Domain name" --timeout 15 || { screenshot 8-still-open; fail "OK did not close the sheet"; }

frame=$(xdotool search --onlyvisible --name "Simulated domain" | head -1)
quit_client 9
echo "PASS"
