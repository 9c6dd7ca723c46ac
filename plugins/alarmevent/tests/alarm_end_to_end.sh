#!/usr/bin/env bash
# The alarms on a real X server (Xvfb with openbox), driven through AT-SPI by
# accessible names: log in while the simulated CMS pushes an alarm every
# second; the ticker at the bottom scrolls them; a click on it opens the alarm
# tab with the alarms in its list; a double-click on one opens the handling
# dialog, a note typed there and "Handle" reach the CMS, the row reads
# "Treated", and a new search lists the alarm as the CMS's store now keeps
# it: handled. Screenshots go to $ZEVO_ARTIFACT_DIR/alarm-end-to-end/.
#
#   alarm_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" alarm-end-to-end zevo-alarm-e2e tests/support/x11/client_session.sh

# The screen rectangle x y w h as raw RGB into the file $5.
grab_box() {
  ffmpeg -loglevel error -y -f x11grab -video_size "$3x$4" -i "$DISPLAY+$1,$2" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$5"
}
# The share (percent) of dark text pixels in a raw RGB grab.
dark_share() {
  /usr/bin/python3 -c "
data = open('$1', 'rb').read()
dark = sum(1 for i in range(0, len(data), 3) if max(data[i:i + 3]) < 40)
print(100 * dark // max(1, len(data) // 3))"
}

start_simulator_and_profile "$source_dir/tests/support/cms/cms_simulator.xml" --push-alarms 1
start_accessibility
start_client_and_log_in

# The ticker: the alarms' lines come in from the right and move left.
ticker="Click to show the alarms"
read -r x y w h < <(box_of "$ticker" --timeout 30) || { screenshot 3-no-ticker; fail "no alarm ticker"; }
[ -n "${h:-}" ] || { screenshot 3-no-ticker; fail "no alarm ticker"; }
scrolled() {
  grab_box "$x" "$y" "$w" "$h" "$work/ticker1.rgb" && sleep 0.3 &&
    grab_box "$x" "$y" "$w" "$h" "$work/ticker2.rgb" &&
    (( $(dark_share "$work/ticker2.rgb") > 0 )) && ! cmp -s "$work/ticker1.rgb" "$work/ticker2.rgb"
}
wait_for 40 scrolled || { screenshot 3-ticker-still; fail "the ticker shows no moving alarm line"; }
screenshot 3-ticker-scrolls

click_on 1 "$ticker" || fail "cannot click the ticker"
a11y find "Alarm list" --timeout 20 >/dev/null || { screenshot 4-no-list; fail "the click opened no alarm tab"; }
a11y find "Untreated" --timeout 20 >/dev/null || { screenshot 4-empty-list; fail "the alarm tab lists no alarm"; }
screenshot 4-alarm-tab

# The handling dialog of the first listed alarm.
read -r ax ay aw ah < <(box_of "Untreated") || fail "no untreated row"
xdotool mousemove $((ax + aw / 2)) $((ay + ah / 2)) click --repeat 2 --delay 80 1
a11y focus "Remark" text --timeout 20 >/dev/null || { screenshot 5-no-dialog; fail "the double-click opened no handling dialog"; }
a11y focused "Remark" text --timeout 10 >/dev/null || fail "the note got no keyboard focus"
xdotool type --delay 20 'gate closed \ checked'
screenshot 5-handling-dialog
a11y press "Handle" "push button" || fail "the handling dialog has no Handle button"
a11y gone "Remark" --timeout 20 || { screenshot 6-still-open; fail "Handle did not send and close the dialog"; }
a11y find "Treated" --timeout 10 >/dev/null || { screenshot 6-not-treated; fail "the handled row does not read Treated"; }
screenshot 6-handled

# The requests the simulator received so far, as it writes them on SIGUSR1.
requests_now() {
  rm -f "$work/cms-requests.log"
  kill -USR1 "$cms_pid"
  wait_for 10 test -s "$work/cms-requests.log"
}

# What the CMS got: one handling, with the note as typed.
requests_now || fail "the simulator wrote no requests: $(cat "$work/cms.log")"
sent=$(grep "^DealAlarm " "$work/cms-requests.log")
[ "$(grep -c . <<<"$sent")" = 1 ] || fail "not one DealAlarm: $sent"
grep -q ' description=gate closed \\ checked' <<<"$sent" || fail "the note did not travel as typed: $sent"
handled=$(sed -n 's/.* alarmId=\(ALARM-[0-9]*\).*/\1/p' <<<"$sent")

# A new search of today's alarms lists it from the CMS's store: handled.
a11y press "Search" "push button" || fail "the query form has no Search button"
searched() { requests_now && grep -q "^GetAlarm " "$work/cms-requests.log"; }
wait_for 20 searched || fail "the search sent no GetAlarm"
a11y find "Treated" --timeout 20 >/dev/null || { screenshot 7-search; fail "the search lists no handled alarm"; }
screenshot 7-searched

exit_client_and_pass 8
