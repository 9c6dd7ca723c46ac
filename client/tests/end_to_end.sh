#!/usr/bin/env bash
# The client on a real X server: Xvfb with openbox, driven by xdotool. Starts
# the simulated CMS, logs in by typing the password, checks that the main
# frame is shown, that a second start is refused, and that exiting leaves no
# process behind. Screenshots go to <build>/test-artifacts/.
#
#   end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" client-end-to-end zevo-e2e

start_simulator_and_profile "$source_dir/tests/support/cms/cms_simulator.xml"
# The client's own installation for this run: nothing it writes reaches build/bin.
install=$work/install
make_temporary_installation "$build/bin" "$install"

"$install/ZevoClient" >"$work/client.log" 2>&1 &
client=$!
pids+=($client)
wait_for 90 xdotool search --onlyvisible --pid "$client" || {
  screenshot 1-no-login
  alive=no; kill -0 "$client" 2>/dev/null && alive=yes
  command -v gdb >/dev/null && gdb -p "$client" -batch -ex "thread apply all bt" >"$artifacts/no-login-threads.txt" 2>&1
  fail "no login dialog (client running: $alive; its windows: $(xdotool search --pid "$client" | tr '\n' ' ')): $(cat "$work/client.log")"; }
login=$(xdotool search --onlyvisible --pid "$client" | head -1)
sleep 0.5
screenshot 1-login
# The password field, then Return (the login button).
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool mousemove --window "$login" 405 250 click 1
sleep 0.2
xdotool type --delay 30 admin
xdotool key Return

wait_for 30 xdotool search --onlyvisible --name "Simulated domain" || {
  screenshot 2-no-frame; fail "the main frame was not shown: $(cat "$work/client.log")"; }
frame=$(xdotool search --onlyvisible --name "Simulated domain" | head -1)
xwininfo -id "$frame" >"$work/frame.info"
grep -q "Map State: IsViewable" "$work/frame.info" || fail "the frame is not viewable"
width=$(awk '/Width:/ {print $2}' "$work/frame.info")
height=$(awk '/Height:/ {print $2}' "$work/frame.info")
(( width >= 850 && height >= 570 )) || fail "the frame is ${width}x${height}, smaller than 850x570"
sleep 1
screenshot 2-main-frame
echo "main frame ${width}x${height}"

# A second start is refused with the information box and ends when it is closed.
"$install/ZevoClient" >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
wait_for 30 xdotool search --onlyvisible --pid "$second" || fail "the second start showed nothing"
sleep 0.5
screenshot 3-second-start
xdotool search --onlyvisible --name "info" >/dev/null || fail "the second start did not show the info box"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --pid "$second" | head -1)" 2>/dev/null || true
xdotool key Return
wait_for 20 bash -c "! kill -0 $second" || fail "the second start did not end"
wait "$second"; rc=$?
(( rc != 0 )) || fail "the second start ended with 0"
kill -0 "$client" || fail "the first client ended with the second"

# Exit: close the frame and confirm the question.
xdotool windowactivate --sync "$frame" 2>/dev/null || true
xdotool key --window "$frame" alt+F4
wait_for 20 xdotool search --onlyvisible --name "Prompt|提示" || {
  screenshot 4-no-question; fail "no exit question: $(cat "$work/client.log")"; }
sleep 0.3
screenshot 4-exit-question
question=$(xdotool search --onlyvisible --name "Prompt|提示" | head -1)
# Cancel is the question's default button: click OK (left of it, on the box's foot).
xdotool mousemove --window "$question" 133 137 click 1
wait_for 30 bash -c "! kill -0 $client" || {
  screenshot 5-not-ended
  [ -n "${E2E_DEBUG:-}" ] && command -v gdb >/dev/null && gdb -p "$client" -batch -ex "thread apply all bt" 2>&1 | tail -80
  fail "the client did not end: $(cat "$work/client.log")"; }
wait "$client"; rc=$?
(( rc == 0 )) || fail "the client ended with $rc: $(cat "$work/client.log")"
pgrep -f "$install/ZevoClient" && fail "a ZevoClient process is left"
echo "PASS"
