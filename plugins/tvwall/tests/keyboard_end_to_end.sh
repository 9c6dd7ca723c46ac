#!/usr/bin/env bash
# The matrix keyboard on a real X server (Xvfb with openbox), driven through
# AT-SPI by accessible names: log in, open the wall tab, enter a screen, open
# the keyboard's serial dialog, type the path of a socat pseudo-terminal, open
# it, then write key frames into the terminal's other end as a keyboard does.
# The simulated CMS's state then shows the camera on the keyed cell and the
# screen panel shows it. Screenshots go to $ZEVO_ARTIFACT_DIR/tvwall-keyboard/.
#
#   keyboard_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" tvwall-keyboard zevo-keyboard-e2e tests/support/x11/client_session.sh
command -v socat >/dev/null || fail "socat is missing: install the Debian package socat"

centre_of() {
  local x y w h
  read -r x y w h < <(box_of "$@") || return 1
  [ -n "${h:-}" ] || return 1
  echo "$((x + w / 2)) $((y + h / 2))"
}
# Key frames of a key press and release for each key code given (hex).
keys() {
  local key
  for key in "$@"; do printf "\xcc\xdd\x05\x$key\x01\xcc\xdd\x05\x$key\x00" >&7; done
}
cell_holds() {
  kill -USR1 "$cms_pid"
  sleep 0.3
  grep -q "$1" "$work/wall-state.txt"
}

# The terminal pair: the client opens $work/keyboard, the test writes into $work/far.
socat -d -d "pty,raw,echo=0,link=$work/keyboard" "pty,raw,echo=0,link=$work/far" 2>"$work/socat.log" &
pids+=($!)
wait_for 10 test -e "$work/far" -a -e "$work/keyboard" || fail "socat made no terminal pair: $(cat "$work/socat.log")"
exec 7<>"$work/far"
stty -F "$work/far" raw -echo

start_simulator_and_profile "$source_dir/tests/support/cms/cms_simulator.xml" --wall-state "$work/wall-state.txt"
start_accessibility
start_client_and_log_in

click_on 1 "TV Wall" || { screenshot 3-no-tab; fail "no \"TV Wall\" tab"; }
a11y find "Monitor 2" --timeout 20 >/dev/null || { screenshot 3-no-screens; fail "the first wall's screens are not shown"; }
read -r mx my < <(centre_of "Monitor 2") || fail "no box for \"Monitor 2\""
xdotool mousemove "$mx" "$my" click --repeat 2 --delay 80 1
a11y find "Screen windows" --timeout 20 >/dev/null || { screenshot 4-not-entered; fail "the screen was not entered"; }

# The keyboard button of the bottom bar opens the serial dialog.
click_on 1 "Matrix keyboard" "push button" || { screenshot 5-no-button; fail "no keyboard button"; }
a11y find "Matrix keyboard" dialog --timeout 20 >/dev/null || { screenshot 5-no-dialog; fail "the serial dialog did not open"; }
a11y find "Open" "push button" --timeout 10 >/dev/null || { screenshot 5-no-open; fail "the dialog has no \"Open\" button"; }
screenshot 5-serial-dialog
a11y focus "Port" text || { screenshot 6-no-port; fail "the dialog has no port field"; }
a11y focused "Port" text --timeout 10 || fail "the port field does not take the keyboard"
xdotool key ctrl+a
xdotool type --delay 20 "$work/keyboard"
a11y press "Open" "push button" || fail "the \"Open\" button cannot be pressed"
a11y find "Close" "push button" --timeout 20 >/dev/null || { screenshot 6-not-open; fail "the port did not open: $(cat "$work/client.log")"; }
screenshot 6-port-open

# 1 2 C1 5 E3 1 C2: camera 1 on window 5 of screen 12 (Monitor 2, id 102).
keys a1 a2 c1 a5 e3 a1 c2
wait_for 20 cell_holds '^cell 102 4 action 1 guid PU00000000000001-AV-0-01' ||
  { screenshot 7-no-play; fail "the CMS holds no camera in cell 4: $(cat "$work/wall-state.txt")"; }
sleep 0.5
screenshot 7-camera-keyed

# 4 E3 E3: the shown screen to four windows; its bar follows.
keys a4 e3 e3
wait_for 20 cell_holds '^screen 102 wall 1 division 2 ' ||
  { screenshot 8-no-mode; fail "the CMS did not change the division: $(cat "$work/wall-state.txt")"; }
a11y find "4 windows" --timeout 10 >/dev/null || { screenshot 8-no-bar; fail "the split-mode bar is not shown"; }
sleep 0.5
screenshot 8-four-windows

a11y press "Exit" "push button" || fail "the dialog has no \"Exit\" button"
a11y gone "Matrix keyboard" dialog --timeout 10 || fail "the dialog did not close"
exit_client_and_pass 9
