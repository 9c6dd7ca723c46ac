#!/usr/bin/env bash
# The CMS forces the user off line while a window of a tab is open, on a real
# X server (Xvfb with openbox), controls found by their accessible names
# through AT-SPI. For each case of the table a client of its own logs in to
# the simulated CMS (alarms pushed every second, the sample maps served by
# FTP), opens the case's window or menu, and the simulator pushes
# ForceUserOffline: the window or menu goes, the message shows, and once it is confirmed the client
# ends with status 0 and no crash report. A second forced offline while the
# message is open does nothing: no second message, the same end.
# Screenshots go to <build>/test-artifacts/forced-exit-end-to-end/.
#
#   forced_exit_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" forced-exit-end-to-end zevo-exit-e2e tests/support/x11/client_session.sh scripts/run_map_server.sh

# The reason 1: the user was modified.
message="Your user account has been modified. The client will exit."

start_simulator_and_profile "$source_dir/tests/support/cms/cms_simulator.xml" --push-alarms 1 \
  --map-list "$work/maps.txt" --offline-reason 1
wait_for 20 test -s "$work/maps.txt" || fail "the simulator listed no maps"
start_map_server "$work" "$work/maps.txt" || fail "the map server did not start"
start_accessibility

# What each case opens, and the label ($shown) or window title ($shown_title) that shows it is open.
nothing_open() { shown=""; shown_title=""; }
open_handling_dialog() {
  # A click on the ticker opens the alarm tab once an alarm has reached it:
  # the first ones may still be on their way.
  local tries
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    click_on 1 "Click to show the alarms" --timeout 30 || fail "no alarm ticker"
    a11y find "Alarm list" --timeout 3 >/dev/null && break
  done
  a11y find "Untreated" --timeout 30 >/dev/null || { screenshot "$shot-empty-list"; fail "the alarm tab lists no alarm"; }
  local x y w h
  read -r x y w h < <(box_of "Untreated") || fail "no untreated row"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat 2 --delay 80 1
  a11y find "Remark" text --timeout 20 >/dev/null || { screenshot "$shot-no-dialog"; fail "no handling dialog"; }
  shown="Remark"
  shown_title=""
}
open_remark_message() {
  open_handling_dialog
  # Handle without a remark: the message over the handling dialog.
  a11y press "Handle" "push button" || fail "the handling dialog has no Handle button"
  a11y find "Write a remark first." --timeout 20 >/dev/null || { screenshot "$shot-no-message"; fail "no remark message"; }
  shown="Write a remark first."
  shown_title=""
}
open_region_menu() {
  a11y press "Device Status" "push button" || fail "no device-status tab"
  a11y find "Root area" --timeout 30 >/dev/null || { screenshot "$shot-no-tree"; fail "the region tree shows no root area"; }
  menu_shows "Region information" click_on 3 "Root area" ||
    { screenshot "$shot-no-menu"; fail "no region menu: $(cat "$work/await.out")"; }
  shown=""
  shown_title=""
}
open_region_dialog() {
  open_region_menu
  xdotool key Down Return
  a11y find "Region name:" --timeout 20 >/dev/null || { screenshot "$shot-no-dialog"; fail "no region information dialog"; }
  shown="Region name:"
  shown_title=""
}
open_map_popup() {
  a11y press "E-Map" "push button" || fail "no e-map tab"
  a11y find "Areas and maps" --timeout 20 >/dev/null || { screenshot "$shot-no-tree"; fail "the map tree is not shown"; }
  open_tree_nodes "$shot-no-area" "Root area" "North gate"
  click_on 1 "North gate map" || { screenshot "$shot-no-map"; fail "North gate has no map in the tree"; }
  local mx my mw mh
  read -r mx my mw mh < <(box_of "Map" --timeout 10) || fail "no map layer"
  # The elements come once the map's picture is fetched: a double-click on
  # the gate camera's place until its pop-up shows.
  popup_shown() {
    xdotool mousemove $((mx + 246)) $((my + 207)) click --repeat 2 --delay 80 1
    sleep 1
    xdotool search --onlyvisible --name "Gate camera"
  }
  wait_for 40 popup_shown || { screenshot "$shot-no-popup"; fail "no pop-up of the gate camera"; }
  shown=""
  shown_title="Gate camera"
}

# name | what opens the window | forced offline pushes
cases=(
  "nothing open|nothing_open|1"
  "alarm handling dialog|open_handling_dialog|2"
  "remark message over the handling dialog|open_remark_message|1"
  "device-status tree's right-button menu|open_region_menu|1"
  "region information dialog from the tree's menu|open_region_dialog|1"
  "map pop-up|open_map_popup|1"
)

pushes_so_far() { grep -c "forced .* connections off line" "$work/cms.log"; }
messages_shown() { a11y dump --timeout 5 2>/dev/null | grep -cF "$message"; }

number=0
for row in "${cases[@]}"; do
  IFS='|' read -r name opens pushes <<<"$row"
  number=$((number + 1))
  shot="$number-${name// /-}"
  shot=${shot//\'/}
  echo "case $number: $name"
  make_installation_in_language "$work/install-$number" 1
  set_map_server_port "$config" "$map_port" || fail "the map server's port could not be set"
  # Linked alarms open no pop-ups by themselves: the operator's double-click does.
  sed -i 's#</EMap>#<popVideo>0</popVideo></EMap>#' "$config"
  "$install/ZevoClient" >"$work/client.log" 2>&1 &
  client=$!
  pids+=($client)
  type_password "$shot"
  xdotool key Return
  a11y find "Simulated domain" filler --timeout 30 >/dev/null || {
    screenshot "$shot-no-frame"; fail "$name: the main frame was not shown: $(cat "$work/client.log")"; }
  "$opens"
  screenshot "$shot-open"

  before=$(pushes_so_far)
  kill -HUP "$cms_pid"
  a11y find "$message" --timeout 30 >/dev/null || {
    screenshot "$shot-no-offline-message"; fail "$name: the forced offline showed no message: $(cat "$work/client.log")"; }
  if [ -n "$shown" ]; then
    a11y gone "$shown" --timeout 10 || { screenshot "$shot-still-open"; fail "$name: \"$shown\" is still open"; }
  fi
  if [ -n "$shown_title" ]; then
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '$shown_title'" ||
      { screenshot "$shot-still-open"; fail "$name: \"$shown_title\" is still open"; }
  fi
  if (( pushes > 1 )); then
    # What shows the message in the accessible tree, before and after the second push.
    shows_before=$(messages_shown)
    kill -HUP "$cms_pid"
    wait_for 10 test "$(pushes_so_far)" -ge $((before + 2)) || fail "$name: the simulator did not push again"
    sleep 2
    shows_after=$(messages_shown)
    (( shows_before > 0 && shows_after == shows_before )) ||
      { screenshot "$shot-second-message"; fail "$name: the second forced offline showed more ($shows_before, then $shows_after)"; }
  fi
  screenshot "$shot-message"
  a11y press "OK" "push button" || fail "$name: the message has no OK button"
  wait_for 30 bash -c "! kill -0 $client" || {
    screenshot "$shot-not-ended"; dump_client_stacks "$shot-not-ended-stacks"
    fail "$name: the client did not end: $(cat "$work/client.log")"; }
  wait "$client"; rc=$?
  (( rc == 0 )) || fail "$name: the client ended with $rc: $(cat "$work/client.log")"
  reports=$(find "$install" "$XDG_STATE_HOME" -name "*.dmp" 2>/dev/null)
  [ -z "$reports" ] || fail "$name: the client left a crash report: $(cat $reports)"
done
echo "PASS"
