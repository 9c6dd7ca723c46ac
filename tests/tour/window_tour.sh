#!/usr/bin/env bash
# The window tour on a real X server (Xvfb with openbox): the client, logged
# in to the CMS simulator with the RTSP test camera, opens every window as an
# operator would (tests/tour/TourStops.cpp), once in English and once in
# Chinese. Each window is checked inside the program (texts fit their boxes,
# picture buttons show a picture) and through AT-SPI (tour_check.py: every
# control shows, lies inside its window, overlaps no sibling, and has a name
# where a user acts on it). Screenshots go to $ZEVO_ARTIFACT_DIR/tour/;
# the run fails with the list of faults ("[language] window | control | fault").
#
#   window_tour.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" tour zevo-window-tour tests/support/x11/client_session.sh
/usr/bin/python3 -c "import gi; gi.require_version('GstRtspServer', '1.0')" 2>/dev/null ||
  fail "GStreamer's RTSP server is missing: install the Debian packages python3-gi and gir1.2-gst-rtsp-server-1.0"
fc-list :lang=zh | grep -qi "wenquanyi\|wqy" || fail "no Chinese font: install the Debian package fonts-wqy-microhei"
[ -x "$build/tests/WindowTourClient" ] || fail "$build/tests/WindowTourClient is not built"
rm -f "$artifacts"/*.png "$artifacts"/faults-*.txt

# The camera, the storage server with a recording long enough for the
# recorded-video stops, and the simulator with every channel's live video at
# the camera and its records at the storage server.
start_test_camera
source "$source_dir/plugins/hisvideo/tests/record_site.sh"
start_storage_server 120
write_camera_site_settings "recordUrlTemplate=\"$record_url\""
grep -q "recordUrlTemplate=\"$record_url\"" "$work/cms_simulator.xml" || fail "the simulator's record URL is not set"
# A full page of alarms in the log; wall screens 108 ("Monitor 8") and 107
# ("Monitor 7") whose decoders refuse every command with the longest reason
# and never answer, for the wall's messages.
start_simulator_and_profile "$work/cms_simulator.xml" --map-list "$work/maps.txt" --stored-alarms 45 \
  --refuse-screen 108:319 --refuse-screen 107:none
# The map server with the pictures of the simulator's sample maps.
source "$source_dir/scripts/run_map_server.sh"
wait_for 20 test -s "$work/maps.txt" || fail "the simulator listed no maps"
start_map_server "$work" "$work/maps.txt" || fail "the map server did not start"
start_accessibility

# One tour per language, each in an installation of its own (login_lang 0:
# Chinese, 1: English).
tour() {
  local language=$1 login_lang=$2
  make_installation_in_language "$work/install-$language" "$login_lang"
  set_map_server_port "$config" "$map_port" || fail "the map server's port could not be set"
  cp "$build/tests/WindowTourClient" "$install/"
  local faults=$artifacts/faults-$language.txt
  : >"$faults"
  timeout 600 "$install/WindowTourClient" --language "$language" --artifacts "$artifacts" --faults "$faults" \
    --checker "$source_dir/tests/tour/tour_check.py" >"$work/tour-$language.log" 2>&1
  local rc=$?
  cp "$work/tour-$language.log" "$artifacts/"
  (( rc == 0 )) || echo "(the client) | - | ended with $rc: see $artifacts/tour-$language.log" >>"$faults"
  local report
  while IFS= read -r report; do
    cp "$report" "$artifacts/crash-$language.txt"
    echo "(the client) | - | crashed: see $artifacts/crash-$language.txt" >>"$faults"
  done < <(find "$install" "$XDG_STATE_HOME" -name "*.dmp" 2>/dev/null)
}
# TOUR_LANGUAGES="en" runs one language only, TOUR_STOPS="TV wall,Alarm" only
# the stops whose names hold one of the words (while mending a window).
languages=${TOUR_LANGUAGES:-en zh}
for language in $languages; do
  case $language in
  en) tour en 1 ;;
  zh) tour zh 0 ;;
  *) fail "unknown language $language" ;;
  esac
done

found=0
for language in $languages; do
  while IFS= read -r line; do
    echo "[$language] $line"
    found=$((found + 1))
  done <"$artifacts/faults-$language.txt"
done
echo "screenshots: $artifacts"
(( found == 0 )) || fail "the tour found $found faults (listed above)"
echo "PASS"
