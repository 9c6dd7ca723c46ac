# Shared by the end-to-end tests on a real X server: sourced after setting
# `artifacts` (screenshot folder) and `work_prefix`. Gives fail, need,
# wait_for, screenshot, a work folder `$work` and the background processes in
# `pids` (ended on exit), and starts Xvfb with openbox on a display of its own.
fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || fail "$1 is missing: install the Debian package $2"; }
need Xvfb xvfb
need openbox openbox
need xdotool xdotool
need xwininfo x11-utils
need ffmpeg ffmpeg

work=$(mktemp -d "/tmp/$work_prefix-XXXXXX")
pids=()
# Whether process $1 is still this shell's child, its state letter then in
# $child_state: a helper that ended early is reaped at once, and its number may
# by then belong to another program (seen with test runs side by side: another
# run's test was killed by this cleanup). Called directly, never in $(...),
# which would be another shell.
ours() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  read -r -a fields <<<"${stat##*) }"
  child_state=${fields[0]}
  [ "${fields[1]}" = "$BASHPID" ]
}
# Whether our process $1 still runs (an ended child not yet waited for does not).
running() { ours "$1" && [ "$child_state" != Z ]; }
# A crash of any program the run starts leaves its stacks beside the
# screenshots: a detached program (the local player) has no shell that would
# even say that it crashed.
ulimit -c unlimited 2>/dev/null || true
start_dir=$PWD
stacks_of_crashes() {
  local core exe n=0
  while IFS= read -r core; do
    exe=$(file -b "$core" | sed -n "s/.*execfn: '\([^']*\)'.*/\1/p")
    n=$((n + 1))
    {
      echo "core of ${exe:-an unknown program}"
      timeout 120 gdb -batch -ex "set pagination off" -ex "thread apply all bt" ${exe:+"$exe"} "$core"
    } >"$artifacts/crash-$n.txt" 2>&1
    rm -f "$core"
    echo "a program crashed (${exe:-unknown}): its stacks are in $artifacts/crash-$n.txt" >&2
    crashed=1
  done < <(find "$work" -type f \( -name core -o -name 'core.[0-9]*' \) 2>/dev/null
    find "$start_dir" -maxdepth 1 -type f \( -name core -o -name 'core.[0-9]*' \) -newer "$work" 2>/dev/null)
}
cleanup() {
  local status=$? crashed=0
  for pid in "${pids[@]}"; do ours "$pid" && kill "$pid" 2>/dev/null; done
  # A helper still there 10 s after it was asked to end is killed: the run
  # must end within its time whatever a peer does on its way out.
  local deadline=$((SECONDS + 10))
  for pid in "${pids[@]}"; do
    while running "$pid" && ((SECONDS < deadline)); do sleep 0.1; done
    ours "$pid" && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  stacks_of_crashes
  rm -rf "$work"
  # A crash fails the run, whatever the steps saw.
  if ((crashed)); then
    echo "FAIL: a program crashed during the run" >&2
    ((status)) || status=1
  fi
  exit "$status"
}
trap cleanup EXIT
# Every step is traced to the artifacts, so a run stopped at its time limit
# shows where it stood; E2E_DEBUG=1 traces to the output as well.
if [ -n "${E2E_DEBUG:-}" ]; then
  set -x
else
  exec {step_trace}>"$artifacts/steps.log"
  BASH_XTRACEFD=$step_trace
  PS4='+ ${EPOCHREALTIME} '
  set -x
fi

# Waits up to $1 seconds for the command to succeed. The limit is in time, not
# in tries: on a loaded machine a try (a screen grab and its reading) can take
# seconds, and counted tries let a 40 s wait run for many minutes.
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  while :; do
    if "$@" >/dev/null 2>&1; then return 0; fi
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}
# Activates a window through the window manager; false when it is not active
# within 10 s (xdotool's --sync alone waits for ever on a window the manager
# does not activate, which hung a run on a loaded machine).
activate_window() { timeout 10 xdotool windowactivate --sync "$1" 2>/dev/null; }
screenshot() {
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 "$artifacts/$1.png" \
    || echo "screenshot $1 not taken" >&2
}

# The helpers' start-up waits end as soon as each is ready: on a machine whose
# cores were busy 20 s were not always enough (Xvfb, openbox).
startup_wait=60
# A display of its own: Xvfb picks a free number and tells it on a pipe. Two
# servers started at the same moment can pick the same number; the one that
# loses cannot listen ("SocketCreateListener() failed") and ends, so it is
# started again (seen with test runs side by side on a busy machine).
# A read that times out keeps what it read so far and the next one goes on
# from there: the number can arrive split across two reads (seen on a busy
# machine: the digits before a time-out, the line's end after it).
start_xvfb() {
  local try xvfb deadline chunk told
  for try in 1 2 3 4 5; do
    exec 5<> <(:)
    Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    deadline=$((SECONDS + startup_wait))
    told=""
    while ((SECONDS < deadline)); do
      if read -r -t 1 chunk <&5; then
        number=$told$chunk
        pids+=($xvfb)
        [[ $number =~ ^[0-9]+$ ]] || fail "Xvfb told no display number: \"$number\""
        exec 5<&-
        return 0
      fi
      told+=$chunk
      running "$xvfb" || break
    done
    if running "$xvfb"; then
      kill -KILL "$xvfb" 2>/dev/null
      wait "$xvfb" 2>/dev/null
      fail "Xvfb did not tell its display within $startup_wait s: $(cat "$work/xvfb.log")"
    fi
    wait "$xvfb" 2>/dev/null
    exec 5<&-
    grep -q -e SocketCreateListener -e 'already active' "$work/xvfb.log" || break
    sleep "0.$((RANDOM % 9 + 1))"
  done
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}
start_xvfb
export DISPLAY=:$number
# openbox names itself on the root window before it takes new windows: a window
# mapped in between is never managed (seen on a busy machine: the login dialog
# stayed unmapped). Its start-up command runs once it is ready.
openbox --startup "touch $work/openbox.ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for $startup_wait test -e "$work/openbox.ready" || fail "openbox did not start: $(cat "$work/openbox.log")"
wait_for $startup_wait bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window" || fail "openbox did not start: $(cat "$work/openbox.log")"

# Starts the CMS simulator with the configuration $1 and prepares the user's
# folders of this run only, the remembered login naming the simulator; the
# client started afterwards runs on this display.
start_simulator_and_profile() {
  # SIGUSR1 to $cms_pid writes every request received so far into $work/cms-requests.log
  # (and, with --settings-file, what the simulator holds).
  "$build/tests/cms_simulator" --config "$1" --port-file "$work/cms.port" --request-log "$work/cms-requests.log" \
    "${@:2}" >"$work/cms.log" 2>&1 &
  cms_pid=$!
  pids+=($cms_pid)
  wait_for $startup_wait test -s "$work/cms.port" || fail "the CMS simulator did not start: $(cat "$work/cms.log")"
  port=$(cat "$work/cms.port")

  export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_CONFIG_HOME/zevo" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_CONFIG_HOME" "$XDG_CONFIG_HOME/zevo" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
  printf '[CU_LOGIN]\nCMS_IP=127.0.0.1\nCMS_PORT=%s\nLOGIN_USER=admin\n' "$port" >"$XDG_CONFIG_HOME/zevo/profile.ini"
  chmod 600 "$XDG_CONFIG_HOME/zevo/profile.ini"
  unset QT_QPA_PLATFORM
  # No session bus in this display: Qt must not wait on one (accessibility, portals).
  export DBUS_SESSION_BUS_ADDRESS=disabled: QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1
}

# Has the simulator started by start_simulator_and_profile write what it
# holds into the file $1 (its request log, or its --settings-file) and waits
# until the file is there.
simulator_writes() {
  rm -f "$1"
  kill -USR1 "$cms_pid"
  wait_for 10 test -s "$1"
}

# A session bus and the accessibility bus on it, with Qt's AT-SPI bridge on,
# so the client started afterwards can be driven through atspi_driver.py.
# Call after start_simulator_and_profile.
start_accessibility() {
  [ -x /usr/libexec/at-spi-bus-launcher ] || fail "the AT-SPI bus is missing: install the Debian package at-spi2-core"
  /usr/bin/python3 -c "import pyatspi" 2>/dev/null || fail "pyatspi is missing: install the Debian package python3-pyatspi"
  need dbus-daemon dbus-daemon
  dbus-daemon --session --nofork --print-address=7 7>"$work/bus.address" >"$work/dbus.log" 2>&1 &
  pids+=($!)
  wait_for $startup_wait test -s "$work/bus.address" || fail "the session bus did not start: $(cat "$work/dbus.log")"
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.address")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
  pids+=($!)
  wait_for $startup_wait bash -c "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress" ||
    fail "the accessibility bus did not start: $(cat "$work/at-spi.log")"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
  unset NO_AT_BRIDGE
}
