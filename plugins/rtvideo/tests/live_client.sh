# Sourced by the live-video end-to-end runs after tests/support/x11/x11_session.sh
# and temporary_installation.sh, with `build`, `source_dir`, `artifacts` and
# `work` set. Gives screen grabs and pixel shares, controls found by their
# accessible names (AT-SPI), the test camera and the simulated CMS, a client
# installation of the run's own with English texts, and the client's start
# and login. Controls by accessible name and the installation come from
# tests/support/x11/client_session.sh.
source "$source_dir/tests/support/x11/client_session.sh"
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
# The test camera's picture (a white ball on black) in the rectangle x0 y0 x1 y1.
shows_camera() {
  local black white grey
  read -r black white grey < <(shares "$@")
  (( black >= 80 && white >= 1 && grey == 0 ))
}

# The camera (GStreamer's RTSP server on a free port of 127.0.0.1), the CMS
# simulator with every channel's media URL at the camera, the accessibility
# bus, and the client's installation of this run ($install, English texts).
start_live_site() {
  start_test_camera
  write_camera_site_settings
  # A run may change the organisation: live_site_edit <file>, when it defines one.
  if declare -F live_site_edit >/dev/null; then live_site_edit "$work/cms_simulator.xml"; fi
  start_simulator_and_profile "$work/cms_simulator.xml"
  start_accessibility

  make_english_installation
}

# Starts the client ($client), logs in as admin and waits for the main frame
# ($frame, maximised); $1 names the screenshots of a failure.
start_client_and_login() {
  "$install/ZevoClient" >>"$work/client.log" 2>&1 &
  client=$!
  pids+=($client)
  type_password "$1"
  a11y press "Login" "push button" || fail "the login dialog has no Login button"
  a11y find "Simulated domain" filler --timeout 30 >/dev/null || {
    screenshot "$1-no-frame"; fail "the main frame was not shown: $(cat "$work/client.log")"; }
  frame=$(xdotool search --onlyvisible --name "Simulated domain" | head -1)
  activate_window "$frame" || true
  # Maximised, so the cells are large.
  xdotool key --window "$frame" super+Up 2>/dev/null || true
  a11y find "Device list" "push button" >/dev/null || fail "no device list tab"
}
