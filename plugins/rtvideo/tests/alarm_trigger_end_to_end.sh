#!/usr/bin/env bash
# The alarm output trigger on a real X server (Xvfb with openbox), driven
# through AT-SPI by accessible names: log in, open the tree, right-click the
# alarm output "Siren" and pick "Trigger alarm output"; the dialog shows its
# output time and remark; a remark typed there and OK reach the simulated CMS
# as one AlarmLinkIO of 5 seconds, and the dialog closes. Screenshots go to
# $ZEVO_ARTIFACT_DIR/alarm-trigger-end-to-end/.
#
#   alarm_trigger_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" alarm-trigger-end-to-end zevo-trigger-e2e tests/support/x11/client_session.sh

# The requests the simulator received so far, as it writes them on SIGUSR1.
requests_now() { simulator_writes "$work/cms-requests.log"; }

start_simulator_and_profile "$source_dir/tests/support/cms/cms_simulator.xml"
start_accessibility
start_client_and_log_in

open_tree_nodes 3-no-tree "Root area" "Car park" "Car park NVR"
a11y find "Siren" >/dev/null || { screenshot 3-no-output; fail "the tree shows no \"Siren\""; }

menu_shows "Trigger alarm output" click_on 3 "Siren" ||
  { screenshot 4-no-menu; fail "no output menu: $(cat "$work/await.out")"; }
screenshot 4-output-menu
xdotool key Down Return

# What the operator must see: the time (5 seconds to start with) and the remark.
a11y find "Output time" text --timeout 20 >/dev/null || { screenshot 5-empty; fail "the trigger dialog shows no output time"; }
a11y focus "Remark" text || { screenshot 5-no-remark; fail "the trigger dialog shows no remark"; }
xdotool type --delay 20 "gate left open"
screenshot 5-trigger-dialog
a11y press "OK" "push button" || fail "the trigger dialog has no OK button"
a11y gone "Output time" --timeout 15 || { screenshot 6-still-open; fail "OK did not send and close the dialog"; }

requests_now || fail "the simulator wrote no requests: $(cat "$work/cms.log")"
sent=$(grep "^AlarmLinkIO " "$work/cms-requests.log")
[ "$(grep -c . <<<"$sent")" = 1 ] || fail "not one AlarmLinkIO: $sent"
grep -q " guId=PU00000000000002-AO-0-01" <<<"$sent" || fail "the command went elsewhere: $sent"
grep -q " timeLen=5" <<<"$sent" || fail "not 5 seconds: $sent"
grep -q " data=gate left open" <<<"$sent" || fail "the remark did not travel: $sent"

frame=$(xdotool search --onlyvisible --name "Simulated domain" | head -1)
quit_client 7
echo "PASS"
