#!/usr/bin/env bash
# The e-map tab on a real X server: Xvfb with openbox, the RTSP test camera,
# the simulated CMS with
# its sample organisation and maps (an alarm-link notice every 2 seconds for
# the next channel placed on a map), pyftpdlib serving the maps' pictures and
# the client from a temporary installation with English texts. Controls are
# found by their accessible names through AT-SPI: log in, open the map tab,
# open North gate's map from the tree; linked alarms come, the linkage list
# (shown over the bottom of the map) counts rows of the map shown and the
# elements blink; a double-click on a camera element opens its pop-up with
# live video from the test camera; a row's go-map icon brings its channel
# into view.
# Screenshots go to $ZEVO_ARTIFACT_DIR/emap-end-to-end/.
#
#   emap_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" emap-end-to-end zevo-emap-e2e \
  plugins/rtvideo/tests/live_client.sh scripts/run_map_server.sh

# The test camera (GStreamer's RTSP server) behind every channel.
start_test_camera
write_camera_site_settings
start_simulator_and_profile "$work/cms_simulator.xml" --push-alarms 2 --map-list "$work/maps.txt"
wait_for 20 test -s "$work/maps.txt" || fail "the simulator listed no maps"
start_map_server "$work" "$work/maps.txt" || fail "the map server did not start"
start_accessibility
make_english_installation
set_map_server_port "$config" "$map_port" || fail "the map server's port could not be set"
# Linked alarms open no pop-ups by themselves here: the operator's double-click does.
sed -i 's#</EMap>#<popVideo>0</popVideo></EMap>#' "$config"
grep -q "<popVideo>0</popVideo>" "$config" || fail "the pop-up setting could not be set"
start_client_and_login 1

a11y press "E-Map" "push button" || { screenshot 2-no-tab; fail "no e-map tab: $(cat "$work/client.log")"; }
a11y find "Areas and maps" --timeout 20 >/dev/null || { screenshot 2-no-tree; fail "the map tree is not shown"; }
open_tree_nodes 3-no-area "Root area" "North gate"
click_on 1 "North gate map" || { screenshot 3-no-map; fail "North gate has no map in the tree"; }
a11y find "Show the linkage list" "push button" >/dev/null || fail "no button shows the linkage list"
a11y press "Show the linkage list" "push button" || fail "the linkage list's button cannot be pressed"
screenshot 4-map-open

# Linked alarms arrive; the rows of the map shown are counted.
counted() { [ "$(a11y value "On the current map:" text --timeout 2 2>/dev/null)" -gt 0 ] 2>/dev/null; }
wait_for 40 counted || { screenshot 5-no-rows; fail "no linked alarm of the map shown was listed"; }
a11y find "Gate camera" --timeout 10 >/dev/null || { screenshot 5-no-row; fail "the list shows no row of Gate camera"; }

# The map's elements blink: two looks of the map a blink apart differ.
read -r mx my mw mh < <(box_of "Map" --timeout 10) || fail "no map layer"
echo "map layer at $mx $my ($mw x $mh)"
map_crc() {
  ffmpeg -loglevel error -f x11grab -video_size "${mw}x${mh}" -i "$DISPLAY+$mx,$my" -frames:v 1 -f md5 - 2>/dev/null
}
# A blink lasts 500 ms: looks taken over three seconds differ.
blinks() {
  local first second i
  first=$(map_crc)
  for i in $(seq 1 20); do
    sleep 0.15
    second=$(map_crc)
    [ "$first" != "$second" ] && return 0
  done
  return 1
}
blinks || { screenshot 6-no-blink; fail "no element of the map blinks"; }
screenshot 6-linked-alarm-blinking

# A double-click on the gate camera's element: its pop-up plays the test camera.
xdotool mousemove $((mx + 246)) $((my + 207)) click --repeat 2 --delay 80 1
wait_for 20 xdotool search --onlyvisible --name "Gate camera" || { screenshot 7-no-popup; fail "no pop-up of the gate camera"; }
popup=$(xdotool search --onlyvisible --name "Gate camera" | head -1)
eval "$(xdotool getwindowgeometry --shell "$popup")"
popup_plays() { grab_screen && shows_camera $((X + 10)) $((Y + 30)) $((X + WIDTH - 10)) $((Y + HEIGHT - 10)); }
wait_for 30 popup_plays || { screenshot 7-popup-dark; fail "the gate camera's pop-up shows no video"; }
screenshot 7-popup-playing

# A double-click on the pop-up's title maximises it, a second one restores it
# (the window manager moves a pop-up only once the pointer moves).
popup_width() { xdotool getwindowgeometry --shell "$popup" | sed -n 's/^WIDTH=//p'; }
normal_width=$(popup_width)
xdotool mousemove $((X + 80)) $((Y + 8)) click --repeat 2 --delay 80 1
maximised() { [ "$(popup_width)" -gt "$normal_width" ]; }
wait_for 5 maximised || { screenshot 7-not-maximised; fail "a double-click on the pop-up's title did not maximise it"; }
eval "$(xdotool getwindowgeometry --shell "$popup")"
xdotool mousemove $((X + 80)) $((Y + 8)) click --repeat 2 --delay 80 1
restored() { [ "$(popup_width)" -eq "$normal_width" ]; }
wait_for 5 restored || { screenshot 7-not-restored; fail "a second double-click on the title did not restore the pop-up"; }

# Away from the gate (zoomed in at the far corner), then the row's go-map icon.
for _ in 1 2 3 4; do a11y press "Zoom in" "push button" >/dev/null; done
for _ in 1 2 3 4 5 6; do a11y press "Scroll right" "push button" >/dev/null; a11y press "Scroll down" "push button" >/dev/null; done
screenshot 8-away
before=$(map_crc)
# The row's own go-map icon: in the channel column, after the row's check box.
read -r hx hy hw hh < <(box_of "Channel" --timeout 10) || fail "the list has no channel column"
read -r cx cy cw ch < <(box_of "Gate camera" --within "$hx" "$hy" $((hx + hw)) 800 --timeout 10) ||
  fail "no row of Gate camera"
xdotool mousemove $((cx + 30)) $((cy + ch / 2)) click 1
moved() { [ "$(map_crc)" != "$before" ]; }
wait_for 2 moved || { screenshot 9-not-moved; fail "the go-map icon did not bring the gate camera into view"; }
screenshot 9-go-map

quit_client 10
echo "PASS"
