#!/usr/bin/env bash
# The set-up tool's window tour on a real X server (Xvfb with openbox), with
# two fake decoders answering its search, all in a network namespace this
# test makes (as root, or in a user namespace of its own), once in English and
# once in Chinese: each window is checked inside the program and through
# AT-SPI (tests/tour/tour_check.py).
# Screenshots (per language) and the faults go to
# $ZEVO_ARTIFACT_DIR/simple-tool-tour/.
#
#   simple_tool_tour.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/multicast_namespace.sh"
run_in_multicast_namespace "$0" "$@"

source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" simple-tool-tour zevo-simpletool-tour
[ -x /usr/bin/python3 ] || fail "/usr/bin/python3 is missing: install the Debian package python3"
fc-list :lang=zh | grep -qi "wenquanyi\|wqy" || fail "no Chinese font: install the Debian package fonts-wqy-microhei"
[ -x "$build/tests/SimpleToolTour" ] || fail "$build/tests/SimpleToolTour is not built"
rm -rf "$artifacts"/*.png "$artifacts"/faults*.txt "$artifacts"/en "$artifacts"/zh

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
start_accessibility

"$build/tests/fake_decoder" --count 2 >"$work/decoders.log" 2>&1 &
pids+=($!)
wait_for 20 grep -q '^ready' "$work/decoders.log" || fail "the fake decoders did not start: $(cat "$work/decoders.log")"

# One tour per language, each from an installation of its own whose settings
# name the language (the tool speaks the client's).
found=0
for language in ${TOUR_LANGUAGES:-en zh}; do
  case $language in
  en) login_lang=1 ;;
  zh) login_lang=0 ;;
  *) fail "unknown language $language" ;;
  esac
  install=$work/install-$language
  make_temporary_installation "$build/bin" "$install" || fail "no temporary installation"
  set_installation_language "$install" "$login_lang"
  cp "$build/tests/SimpleToolTour" "$install/"
  mkdir -p "$artifacts/$language"
  faults=$artifacts/faults-$language.txt
  timeout 300 "$install/SimpleToolTour" --artifacts "$artifacts/$language" --faults "$faults" \
    --checker "$source_dir/tests/tour/tour_check.py" >"$work/tour-$language.log" 2>&1
  rc=$?
  cp "$work/tour-$language.log" "$artifacts/"
  (( rc == 0 )) || [ -s "$faults" ] || echo "(the tool) | - | ended with $rc" >>"$faults"
  if [ -s "$faults" ]; then
    sed "s/^/[$language] /" "$faults" >&2
    found=$((found + 1))
  fi
done
(( found == 0 )) || fail "the set-up tool's tour found faults: see $artifacts"
echo "PASS: every window of the set-up tool passed the tour"
