#!/usr/bin/env bash
# The set-up tool on a real X server (Xvfb with openbox), driven through AT-SPI
# by accessible names, against two fake decoders, all in a network namespace
# this test makes (as root, or in a user namespace of its own): search,
# double-click the first decoder, change its IP address, press OK and confirm.
# The fake decoder must then hold the new address. Screenshots go to $ZEVO_ARTIFACT_DIR/simple-tool-end-to-end/.
#
#   simple_tool_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/multicast_namespace.sh"
run_in_multicast_namespace "$0" "$@"

source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" simple-tool-end-to-end zevo-simpletool-e2e
[ -x /usr/bin/python3 ] || fail "/usr/bin/python3 is missing: install the Debian package python3"

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
start_accessibility

a11y() { /usr/bin/python3 "$source_dir/tests/support/x11/atspi_driver.py" --app ZevoSimpleTool "$@"; }

"$build/tests/fake_decoder" --count 2 >"$work/decoders.log" 2>&1 &
pids+=($!)
wait_for 20 grep -q '^ready' "$work/decoders.log" || fail "the fake decoders did not start: $(cat "$work/decoders.log")"

# From a temporary installation: its log goes there, never into build/bin.
install=$work/install
make_temporary_installation "$build/bin" "$install" || fail "no temporary installation"
cp "$build/bin/ZevoSimpleTool" "$install/"
"$install/ZevoSimpleTool" >"$work/tool.log" 2>&1 &
pids+=($!)
a11y find "搜索" "push button" >/dev/null || { screenshot 1-no-tool; fail "the tool shows no search button: $(cat "$work/tool.log")"; }
screenshot 1-started
a11y press "搜索" "push button" || fail "the search button cannot be pressed"
a11y find "Decoder 2" --timeout 10 >/dev/null || { screenshot 2-no-rows; a11y dump; fail "the search listed no decoder"; }
box=$(a11y find "Decoder 1") || fail "the list shows no \"Decoder 1\""
screenshot 2-found
read -r x y w h <<<"$box"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat 2 --delay 80 1

a11y focus "解码器IP地址" text || { screenshot 3-no-sheet; a11y dump; fail "no settings sheet with the decoder's address"; }
a11y focused "解码器IP地址" text || fail "the address field does not take the keyboard"
xdotool key ctrl+a
xdotool type --delay 20 "192.168.77.15"
screenshot 3-sheet
a11y press "确定" "push button" || fail "the sheet's OK cannot be pressed"
a11y find "修改" "push button" >/dev/null || { screenshot 4-no-question; fail "no question before the address changes"; }
screenshot 4-question
a11y press "修改" "push button" || fail "the question's confirmation cannot be pressed"
wait_for 15 grep -q "^decoder-1 .*ip=192.168.77.15 " "$work/decoders.log" ||
  { screenshot 5-not-sent; fail "the decoder has no new address: $(cat "$work/decoders.log")"; }
a11y gone "解码器IP地址" text --timeout 15 || { screenshot 5-sheet-open; fail "the sheet stayed open after the decoder's answer"; }
screenshot 5-applied
grep -q "^decoder-2 " "$work/decoders.log" && fail "the other decoder was configured too"
echo "PASS: the decoder took the new address"
