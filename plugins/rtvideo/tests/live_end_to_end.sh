#!/usr/bin/env bash
# Live video on a real X server: Xvfb with openbox, driven by xdotool. Starts
# the GStreamer test camera and the simulated CMS (every channel's media URL
# pointing at the camera), logs in, opens the organisation tree, double-clicks
# a channel and checks that the selected cell shows the camera's picture; then
# exits cleanly. Screenshots go to <build>/test-artifacts/live-end-to-end/.
#
#   live_end_to_end.sh <build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
artifacts=$build/test-artifacts/live-end-to-end
mkdir -p "$artifacts"

work_prefix=zevo-live-e2e
source "$source_dir/tests/support/x11/x11_session.sh"
[ -x /usr/bin/python3 ] || fail "/usr/bin/python3 is missing: install the Debian package python3"
/usr/bin/python3 -c "import gi; gi.require_version('GstRtspServer', '1.0')" 2>/dev/null ||
  fail "GStreamer's RTSP server is missing: install the Debian packages python3-gi and gir1.2-gst-rtsp-server-1.0"

# The screen as raw RGB (1280 x 800 x 3 bytes) into $work/screen.rgb.
grab_screen() {
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$work/screen.rgb"
}
# Shares of near-black, near-white and cell-grey (179) pixels in the screen
# rectangle x0 y0 x1 y1 of the last grab, in percent: "black white grey".
shares() {
  /usr/bin/python3 -c "
import sys
data = open('$work/screen.rgb', 'rb').read()
x0, y0, x1, y1 = map(int, sys.argv[1:5])
black = white = grey = total = 0
for y in range(y0, y1, 4):
    for x in range(x0, x1, 4):
        o = (y * 1280 + x) * 3
        r, g, b = data[o], data[o + 1], data[o + 2]
        total += 1
        black += max(r, g, b) < 40
        white += min(r, g, b) > 215
        grey += all(abs(c - 179) < 12 for c in (r, g, b))
print(100 * black // total, 100 * white // total, 100 * grey // total)" "$@"
}

# The camera: GStreamer's RTSP server on a free port of 127.0.0.1 (a white ball on black).
/usr/bin/python3 "$source_dir/tests/support/rtsp/rtsp_test_server.py" --port 0 --path /camera1 \
  >"$work/camera.log" 2>&1 &
pids+=($!)
wait_for 30 grep -q "^PORT " "$work/camera.log" || fail "the RTSP test camera did not start: $(cat "$work/camera.log")"
camera_url="rtsp://127.0.0.1:$(awk '/^PORT / {print $2; exit}' "$work/camera.log")/camera1"

sed "s#mediaUrlTemplate=\"[^\"]*\"#mediaUrlTemplate=\"$camera_url\"#" \
  "$source_dir/tests/support/cms/cms_simulator.xml" >"$work/cms_simulator.xml"
start_simulator_and_profile "$work/cms_simulator.xml"

"$build/bin/ZevoClient" >"$work/client.log" 2>&1 &
client=$!
pids+=($client)
wait_for 90 xdotool search --onlyvisible --pid "$client" || { screenshot 1-no-login; fail "no login dialog: $(cat "$work/client.log")"; }
login=$(xdotool search --onlyvisible --pid "$client" | head -1)
sleep 0.5
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool mousemove --window "$login" 405 250 click 1
sleep 0.2
xdotool type --delay 30 admin
xdotool key Return

wait_for 30 xdotool search --onlyvisible --name "Simulated domain" || {
  screenshot 2-no-frame; fail "the main frame was not shown: $(cat "$work/client.log")"; }
frame=$(xdotool search --onlyvisible --name "Simulated domain" | head -1)
xdotool windowactivate --sync "$frame" 2>/dev/null || true
# Maximised, so the frame's place on the screen is known.
xdotool key --window "$frame" super+Up 2>/dev/null || true
sleep 1.5
xwininfo -id "$frame" >"$work/frame.info"
fx=$(awk '/Absolute upper-left X:/ {print $4}' "$work/frame.info")
fy=$(awk '/Absolute upper-left Y:/ {print $4}' "$work/frame.info")
fw=$(awk '/Width:/ {print $2}' "$work/frame.info")
fh=$(awk '/Height:/ {print $2}' "$work/frame.info")
screenshot 2-live-view
echo "frame ${fw}x${fh} at ${fx},${fy}"

# The organisation tree, in the panel at the frame's right: open Root area,
# North gate and Gate encoder by their arrows (each level indents 20 pixels);
# the channel "Gate camera" is then the fifth row.
panel_x=$((fx + fw - 206))
row() { echo $((fy + 86 + 18 * $1)); }
for level in 1 2 3; do
  xdotool mousemove $((panel_x + 6 + 20 * level)) "$(row "$level")" click 1
  sleep 1
done
tree_x=$((panel_x + 120))
sleep 0.5
screenshot 3-tree
# The selected cell (the large one of the six-window layout, top left) before and after.
cell=($((fx + 40)) $((fy + 80)) $((fx + 600)) $((fy + 460)))
grab_screen || fail "no screen grab"
read -r black white grey < <(shares "${cell[@]}")
(( grey >= 90 )) || fail "the empty cell is not the cells' grey (black $black%, white $white%, grey $grey%)"

xdotool mousemove "$tree_x" "$(row 4)" click --repeat 2 --delay 80 1
# The test camera's picture: a white ball on black.
playing() {
  grab_screen || return 1
  read -r black white grey < <(shares "${cell[@]}")
  (( black >= 80 && white >= 1 && grey == 0 ))
}
wait_for 30 playing || { screenshot 4-not-playing; fail "the cell shows no picture (black $black%, white $white%, grey $grey%): $(cat "$work/client.log")"; }
screenshot 4-playing
echo "cell playing: black $black%, white $white%"

# Full screen (the eighth button of the bottom bar's left group): the cells
# cover the screen and the frame steps aside; Esc brings both back.
xdotool mousemove $((fx + 284)) $((fy + fh - 35)) click 1
full=(40 40 800 500)
covering() {
  grab_screen || return 1
  read -r black white grey < <(shares "${full[@]}")
  (( black >= 80 )) && ! xdotool search --onlyvisible --name "Simulated domain" >/dev/null
}
wait_for 10 covering || { screenshot 5-no-full-screen; fail "no full screen (black $black%)"; }
screenshot 5-full-screen
xdotool key Escape
wait_for 10 xdotool search --onlyvisible --name "Simulated domain" || { screenshot 6-still-full-screen; fail "Esc did not end full screen"; }
sleep 0.5
wait_for 10 playing || { screenshot 6-not-back; fail "the cell is not back in the frame (black $black%, grey $grey%)"; }
screenshot 6-back-from-full-screen

# Exit: close the frame and confirm the question (OK is left of the default Cancel).
xdotool windowactivate --sync "$frame" 2>/dev/null || true
xdotool key --window "$frame" alt+F4
wait_for 20 xdotool search --onlyvisible --name "Prompt|提示" || { screenshot 5-no-question; fail "no exit question"; }
sleep 0.3
question=$(xdotool search --onlyvisible --name "Prompt|提示" | head -1)
xdotool mousemove --window "$question" 133 137 click 1
wait_for 30 bash -c "! kill -0 $client" || { screenshot 5-not-ended; fail "the client did not end: $(cat "$work/client.log")"; }
wait "$client"; rc=$?
(( rc == 0 )) || fail "the client ended with $rc: $(cat "$work/client.log")"
echo "PASS"
