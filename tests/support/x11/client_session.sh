# What the end-to-end runs of the client share, sourced after x11_session.sh
# and temporary_installation.sh (needs $source_dir, $build, $work, $artifacts):
# controls by accessible name through AT-SPI, the test camera and the
# simulator's settings pointing at it, and the client started from a
# temporary installation with English texts, logged in as admin and closed
# through its exit question at the end of the run.

# Controls by accessible name (and role): their screen box, a click on their centre.
a11y() { /usr/bin/python3 "$source_dir/tests/support/x11/atspi_driver.py" "$@"; }
box_of() { a11y find "$@"; }
click_on() {
  local button=$1; shift
  local x y w h
  read -r x y w h < <(box_of "$@")
  [ -n "${h:-}" ] || return 1
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$button"
}
# Opens tree nodes one after the other (a click, then Right); a missing node
# fails the run with a screenshot named $1.
open_tree_nodes() {
  local shot=$1 node; shift
  for node in "$@"; do
    click_on 1 "$node" || { screenshot "$shot"; fail "the tree shows no \"$node\""; }
    xdotool key Right
  done
}
# Pop-up menus are not children of the application: menu_shows ITEM COMMAND...
# runs the command (a right click) with a listener started before it, and
# succeeds when the menu's item comes up ($work/await.out says what it heard).
menu_shows() {
  local item=$1; shift
  a11y await "$item" "menu item" --timeout 15 >"$work/await.out" 2>&1 &
  local listener=$!
  wait_for 10 grep -q listening "$work/await.out" || return 1
  "$@"
  wait "$listener"
}
# A failure leaves the client's accessibility tree, its own logs and what the
# simulator received beside the screenshots.
fail() {
  a11y dump --timeout 5 >"$artifacts/accessible-tree.txt" 2>&1
  rm -rf "$artifacts/client-log" "$artifacts/cms-requests.log" "$artifacts/client-output.log"
  [ -d "${install:-}/log" ] && cp -r "$install/log" "$artifacts/client-log"
  # What the client and the programs it started wrote on their way out (a crash's message).
  [ -f "$work/client.log" ] && cp "$work/client.log" "$artifacts/client-output.log"
  if [ -n "${cms_pid:-}" ]; then
    rm -f "$work/cms-requests.log"
    kill -USR1 "$cms_pid" 2>/dev/null && wait_for 5 test -e "$work/cms-requests.log" &&
      cp "$work/cms-requests.log" "$artifacts/"
  fi
  echo "FAIL: $*" >&2
  exit 1
}
# The controls are reached through atspi_driver.py.
[ -x /usr/bin/python3 ] || fail "/usr/bin/python3 is missing: install the Debian package python3"

# Closes the main frame (window $1) with alt+F4 until the exit question shows;
# $2 names the screenshot of a failure. The keys go through the X server (XTEST) to openbox's
# binding, and only while the frame is the active window. Not `xdotool key
# --window`: it sends each key through XTEST only while that window holds the
# focus, else as an event to the window alone. On a busy machine the question
# took the focus between the press and the release, so the releases never
# reached the server: it kept alt+F4 held and repeated it, and openbox closed
# the question (Cancel) and the frame (a new question) over and over; the
# client never ended.
ask_to_exit() {
  local frame=$1 question="Do you want to exit the client?" attempt
  # A busy machine may drop the first key press: ask again until the question shows.
  for attempt in 1 2 3; do
    # A question that came late would take the next alt+F4 as its own Cancel.
    if ! a11y find "$question" --timeout 1 >/dev/null; then
      activate_window "$frame"
      [ "$(xdotool getactivewindow 2>/dev/null)" = "$frame" ] && xdotool key alt+F4
    fi
    a11y find "$question" --timeout 20 >/dev/null && return 0
  done
  screenshot "$2-no-question"
  fail "no exit question: $(cat "$work/client.log")"
}

# The run's end: the operator closes the main frame and confirms; the client
# must end within 30 s with status 0 and no crash report, and the run passes. $1 names the
# screenshots and stacks of a failure.
exit_client_and_pass() {
  local frame
  frame=$(xdotool search --onlyvisible --name "Simulated domain" | head -1)
  quit_client "$1"
  echo "PASS"
}

# A client that does not end: every thread's stack into the artifacts ($1.txt),
# so the hang can be read after the run (needs gdb, Debian package gdb).
dump_client_stacks() {
  if command -v gdb >/dev/null; then
    timeout 120 gdb -p "$client" -batch -ex "set pagination off" -ex "thread apply all bt" \
      >"$artifacts/$1.txt" 2>&1
  else
    echo "no stacks: gdb is missing (Debian package gdb)" >"$artifacts/$1.txt"
  fi
}

# Types the password into the login dialog; $1 names the screenshot of a
# failure. Keys typed before the field holds the keyboard focus are lost: the
# login is then refused ("The operation failed."). Seen on a busy machine: the
# toolkit's idea of the dialog's place stayed the screen's corner while the
# window manager had put it elsewhere, so a click at the field's reported
# place hit the dialog's background, which starts a window move that takes
# the keys. So the dialog is activated through the window manager and the
# field given the focus through AT-SPI, as an assistive tool does, and typing
# waits until the field holds the focus.
type_password() {
  a11y find "Password" "password text" >/dev/null || { screenshot "$1-no-login"; fail "no login dialog: $(cat "$work/client.log")"; }
  local dialog attempt
  dialog=$(xdotool search --onlyvisible --pid "$client" --name '^Login$' | head -1)
  [ -n "$dialog" ] || { screenshot "$1-no-login"; fail "no login window"; }
  for attempt in 1 2 3; do
    activate_window "$dialog"
    a11y focus "Password" "password text" >/dev/null
    a11y focused "Password" "password text" --timeout 10 >/dev/null && break
    (( attempt < 3 )) || { screenshot "$1-no-focus"; fail "the password field got no keyboard focus"; }
  done
  # A remembered password may fill the field already: the typed one replaces it.
  xdotool key ctrl+a
  xdotool type --delay 30 admin
}

# The test camera (GStreamer's RTSP server on a free port of 127.0.0.1): its
# stream at $camera_url.
start_test_camera() {
  # A pipeline per client: the server deadlocks on shared live media under load (see the server's --unshared).
  /usr/bin/python3 "$source_dir/tests/support/rtsp/rtsp_test_server.py" --port 0 --path /camera1 --unshared \
    >"$work/camera.log" 2>&1 &
  pids+=($!)
  wait_for 30 grep -q "^PORT " "$work/camera.log" || fail "the RTSP test camera did not start: $(cat "$work/camera.log")"
  camera_url="rtsp://127.0.0.1:$(awk '/^PORT / {print $2; exit}' "$work/camera.log")/camera1"
}
# The simulator's sample settings with every channel's live video at the
# camera, as $work/cms_simulator.xml; $1 adds attributes to the same element.
write_camera_site_settings() {
  sed "s#mediaUrlTemplate=\"[^\"]*\"#mediaUrlTemplate=\"$camera_url\"${1:+ $1}#" \
    "$source_dir/tests/support/cms/cms_simulator.xml" >"$work/cms_simulator.xml"
}

# A client installation of the run in the folder $1 ($install, its settings
# file $config), with the login language $2 chosen (0: Chinese, 1: English).
make_installation_in_language() {
  install=$1
  make_temporary_installation "$build/bin" "$install"
  config=$install/tav/config/cu_config.xml
  if grep -q "<login_lang>" "$config"; then
    sed -i "s#<login_lang>[^<]*</login_lang>#<login_lang>$2</login_lang>#" "$config"
  else
    sed -i "s#<culogin>#<culogin>\n        <login_lang>$2</login_lang>#" "$config"
  fi
}

# The client's own installation for this run ($install, its settings file
# $config), with the English texts chosen.
make_english_installation() { make_installation_in_language "$work/install" 1; }

# The client's own installation for this run (as above); starts it ($client),
# logs in as admin and waits for the main frame.
start_client_and_log_in() {
  make_english_installation
  "$install/ZevoClient" >"$work/client.log" 2>&1 &
  client=$!
  pids+=($client)
  type_password 1
  xdotool key Return
  a11y find "Simulated domain" filler --timeout 30 >/dev/null || {
    screenshot 2-no-frame; fail "the main frame was not shown: $(cat "$work/client.log")"; }
}

# Closes the main frame ($frame), confirms the exit question and checks a
# clean end (status 0, no crash report); $1 names the screenshots of a failure.
quit_client() {
  ask_to_exit "$frame" "$1"
  screenshot "$1-question"
  a11y press "OK" "push button" || fail "the exit question has no OK button"
  wait_for 30 bash -c "! kill -0 $client" || {
    screenshot "$1-not-ended"; dump_client_stacks "$1-not-ended-stacks"; fail "the client did not end: $(cat "$work/client.log")"; }
  wait "$client"
  local rc=$?
  (( rc == 0 )) || fail "the client ended with $rc: $(cat "$work/client.log")"
  local reports
  reports=$(find "$install" "$XDG_STATE_HOME" -name "*.dmp" 2>/dev/null)
  [ -z "$reports" ] || fail "the client left a crash report: $(cat $reports)"
}
