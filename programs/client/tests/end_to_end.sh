#!/usr/bin/env bash
# The client on a real X server: Xvfb with openbox, its controls found by their
# accessible names through AT-SPI. Starts the simulated CMS, logs in by typing
# the password, checks that the main frame is shown, that a second start is
# refused, and that exiting leaves no process behind. Screenshots go to
# $ZEVO_ARTIFACT_DIR/client-end-to-end/.
#
#   end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" client-end-to-end zevo-e2e tests/support/x11/client_session.sh

start_simulator_and_profile "$source_dir/tests/support/cms/cms_simulator.xml"
start_accessibility
# The client's own installation for this run (nothing it writes reaches
# build/bin), its login typed into the password field, the main frame awaited.
start_client_and_log_in
screenshot 2-main-frame

# The frame fills the screen (it starts maximised), at least 850 x 570.
read -r x y width height < <(box_of "Simulated domain" filler)
[ -n "${height:-}" ] || fail "the main frame has no box"
(( width >= 850 && height >= 570 )) || fail "the frame is ${width}x${height}, smaller than 850x570"
echo "main frame ${width}x${height}"

# A second start is refused with the information box and ends when it is closed.
running="platform client is running
平台客户端正在运行"
"$install/ZevoClient" >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
a11y find "$running" --timeout 30 >/dev/null || {
  screenshot 3-no-info; fail "the second start did not say that the client is running: $(cat "$work/second.log")"; }
screenshot 3-second-start
a11y press "OK" "push button" || fail "the information box has no OK button"
wait_for 20 bash -c "! kill -0 $second" || fail "the second start did not end"
wait "$second"; rc=$?
(( rc != 0 )) || fail "the second start ended with 0"
kill -0 "$client" || fail "the first client ended with the second"

# Exit: close the frame and confirm the question.
frame=$(xdotool search --onlyvisible --pid "$client" --name "Simulated domain" | head -1)
[ -n "$frame" ] || fail "no window of the main frame"
ask_to_exit "$frame" 4
screenshot 4-exit-question
# Cancel is the question's default button: OK is pressed by its name.
a11y press "OK" "push button" || fail "the exit question has no OK button"
wait_for 30 bash -c "! kill -0 $client" || {
  screenshot 5-not-ended; dump_client_stacks 5-not-ended-stacks
  fail "the client did not end: $(cat "$work/client.log")"; }
wait "$client"; rc=$?
(( rc == 0 )) || fail "the client ended with $rc: $(cat "$work/client.log")"
pgrep -f "$install/ZevoClient" && fail "a ZevoClient process is left"
reports=$(find "$install" "$XDG_STATE_HOME" -name "*.dmp" 2>/dev/null)
[ -z "$reports" ] || fail "the client left a crash report: $(cat $reports)"
echo "PASS"
