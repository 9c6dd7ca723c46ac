# Sourced by the end-to-end runs on a real X server, with `source_dir` set to
# the project's folder.
#
#   begin_end_to_end <build folder> <artifacts name> <work prefix> [helper...]
#
# sets `build` (absolute) and `artifacts` (<artifacts name> in the run's
# artifact folder, made: $ZEVO_ARTIFACT_DIR, else the user's own
# /tmp/zevo-test-artifacts-<user id>, as tests/support/ArtifactDir.h),
# starts the X session of tests/support/x11/x11_session.sh (its
# work folder named after the prefix), brings the temporary installation's
# functions and then each helper script named (its path below the project's
# folder, e.g. tests/support/x11/client_session.sh), in that order.
begin_end_to_end() {
  build=$(cd "$1" && pwd)
  local base=${ZEVO_ARTIFACT_DIR:-}
  if [ -z "$base" ]; then
    base=/tmp/zevo-test-artifacts-$(id -u)
    mkdir -m 700 -p "$base"
    # Never into a folder another user made under that name.
    [ -O "$base" ] && [ ! -L "$base" ] || base=$(mktemp -d "$base-XXXXXX")
  fi
  artifacts=$base/$2
  mkdir -p "$artifacts"
  work_prefix=$3
  source "$source_dir/tests/support/x11/x11_session.sh"
  source "$source_dir/tests/support/temporary_installation.sh"
  shift 3
  local helper
  for helper in "$@"; do
    source "$source_dir/$helper"
  done
}

#   start_window_test <program of build/tests> <report file> <failure text>
#
# runs a window test program from a temporary installation (what it writes
# never reaches build/bin) on this display, without a session bus, and waits
# until it has written its report into the file it is given; fails with the
# text and the program's output when it does not.
start_window_test() {
  make_temporary_installation "$build/bin" "$work/install"
  export ZEVO_INSTALL_DIR=$work/install LD_LIBRARY_PATH=$work/install${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  unset QT_QPA_PLATFORM
  export DBUS_SESSION_BUS_ADDRESS=disabled: QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1
  "$build/tests/$1" "$2" >"$work/$1.log" 2>&1 &
  pids+=($!)
  wait_for 30 test -s "$2" || fail "$3: $(cat "$work/$1.log")"
}
