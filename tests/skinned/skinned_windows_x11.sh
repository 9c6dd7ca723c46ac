#!/usr/bin/env bash
# The skinned windows on a real X server (Xvfb with openbox): the test
# program drives the pointer itself (xdotool) and checks the windows from
# inside. A screenshot of the last state goes to
# $ZEVO_ARTIFACT_DIR/skinned-windows-x11/.
#
#   skinned_windows_x11.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" skinned-windows-x11 zevo-skinned-x11
need xmessage x11-utils

make_temporary_installation "$build/bin" "$work/install"
export ZEVO_INSTALL_DIR=$work/install LD_LIBRARY_PATH=$work/install${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
unset QT_QPA_PLATFORM
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1
"$build/tests/SkinnedWindowsX11" 2>&1 | tee "$artifacts/test.log"
status=${PIPESTATUS[0]}
screenshot last
[ "$status" -eq 0 ] || fail "the skinned windows' checks failed (status $status)"
echo "PASS"
