#!/usr/bin/env bash
# The scripts that keep tests out of the build's installation folder:
# temporary installations start from the shipped settings (not from what a run
# of the client left in bin/), the test program runs from its own temporary
# installation, and scripts/check-untouched.sh sees any file a run added or
# changed in bin/ or tests/.
#
#   installation_scripts_test.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "$1" && pwd)
source "$source_dir/tests/support/temporary_installation.sh"
work=$(mktemp -d /tmp/zevo-install-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A build whose bin/ a run of the client has changed: its settings rewritten
# (a download folder inside bin/) and files of its own added beside them.
fake=$work/build
mkdir -p "$fake/bin/tav/config" "$fake/bin/tav/language" "$fake/bin/log" "$fake/bin/ZevoPlayCtrlTav" \
  "$fake/bin/download" "$fake/shipped/tav/config" "$fake/tests"
echo adapter >"$fake/bin/ZevoPlayCtrlTav/ZevoPlayCtrlTav.so"
echo recording >"$fake/bin/download/earlier.avi"
echo shipped >"$fake/shipped/tav/config/cu_config.xml"
echo "<history><download_path>$fake/bin/download</download_path></history>" >"$fake/bin/tav/config/cu_config.xml"
echo browse >"$fake/bin/tav/config/cu_browseconfig.xml"
echo texts >"$fake/bin/tav/language/culanguage_en.xml"
echo library >"$fake/bin/libZevoNet.so"
echo client >"$fake/bin/ZevoClient"
echo trace >"$fake/bin/kolstream.log"

# 1. A temporary installation: the shipped settings only, the rest linked or copied.
make_temporary_installation "$fake/bin" "$work/one" || fail "make_temporary_installation failed"
[ "$(cat "$work/one/tav/config/cu_config.xml")" = shipped ] ||
  fail "the settings are not the shipped ones: $(cat "$work/one/tav/config/cu_config.xml")"
[ ! -e "$work/one/tav/config/cu_browseconfig.xml" ] || fail "a run's own settings file was taken over"
[ -L "$work/one/tav/language" ] && [ -L "$work/one/libZevoNet.so" ] && [ -L "$work/one/ZevoPlayCtrlTav" ] ||
  fail "the language files, libraries and adapter folders are not linked"
[ -f "$work/one/ZevoClient" ] && [ ! -L "$work/one/ZevoClient" ] || fail "the program is not copied"
[ ! -e "$work/one/kolstream.log" ] || fail "a log of an earlier run is linked in"
[ ! -e "$work/one/download" ] || fail "a run's download folder is linked in"
[ -d "$work/one/log" ] && [ -z "$(ls -A "$work/one/log")" ] || fail "log/ is not empty"

# 2. No shipped settings: a clear error, no installation without settings.
rm -rf "$fake/shipped"
if make_temporary_installation "$fake/bin" "$work/two" 2>"$work/two.err"; then
  fail "an installation was made without shipped settings"
fi
grep -q "no shipped settings" "$work/two.err" || fail "no clear error without shipped settings: $(cat "$work/two.err")"

# 3. The build's own: its shipped settings are the files of resources/config.
make_temporary_installation "$build/bin" "$work/three" || fail "no temporary installation of $build/bin"
for file in "$source_dir"/resources/config/*; do
  cmp -s "$file" "$work/three/tav/config/${file##*/}" || fail "tav/config/${file##*/} is not the shipped file"
done

# 4. temp_install.sh runs the program from its installation: what the program
# keeps beside itself lands there, each run in its own, and is gone afterwards.
cat >"$fake/tests/keeper" <<'PROGRAM'
#!/bin/sh
here=$(dirname "$(readlink -f "$0")")
echo "$1" >"$here/tav/config/cu_browseconfig.xml"
echo "$here" >"$2"
PROGRAM
chmod +x "$fake/tests/keeper"
mkdir -p "$fake/shipped/tav/config" && echo shipped >"$fake/shipped/tav/config/cu_config.xml"
bash "$source_dir/tests/support/temp_install.sh" "$fake/bin" "$fake/tests/keeper" first "$work/first.where" &
bash "$source_dir/tests/support/temp_install.sh" "$fake/bin" "$fake/tests/keeper" second "$work/second.where"
wait $! || fail "the first run under temp_install.sh failed"
[ -s "$work/first.where" ] && [ -s "$work/second.where" ] || fail "a program under temp_install.sh did not run"
[ "$(cat "$work/first.where")" != "$(cat "$work/second.where")" ] || fail "two runs shared one installation"
[ ! -e "$fake/tests/tav" ] || fail "the program wrote beside its build copy: $(ls -R "$fake/tests/tav")"
[ "$(cat "$fake/bin/tav/config/cu_browseconfig.xml")" = browse ] || fail "the program wrote into bin/"
[ ! -e "$(cat "$work/first.where")" ] || fail "the temporary installation is left behind"

# 5. check-untouched.sh: nothing changed passes; an added, a changed and a
# removed file each fail and are named.
check=$source_dir/scripts/check-untouched.sh
bash "$check" record "$fake" "$work/listing" || fail "no listing recorded"
bash "$check" compare "$fake" "$work/listing" >"$work/same.out" || fail "an untouched build was reported: $(cat "$work/same.out")"
for change in "add bin/download/record.mkv" "change bin/tav/config/cu_config.xml" "add tests/tav/config/cu_browseconfig.xml" \
  "remove bin/kolstream.log" "link bin/tav/extra"; do
  read -r what path <<<"$change"
  bash "$check" record "$fake" "$work/listing"
  case $what in
  add) mkdir -p "$(dirname "$fake/$path")" && echo new >"$fake/$path" ;;
  change) echo changed >>"$fake/$path" ;;
  remove) rm "$fake/$path" ;;
  link) ln -s /tmp "$fake/$path" ;;
  esac
  if bash "$check" compare "$fake" "$work/listing" >"$work/check.out"; then
    fail "check-untouched.sh missed: $change"
  elif ! grep -q "$path" "$work/check.out"; then
    fail "check-untouched.sh did not name $path: $(cat "$work/check.out")"
  fi
done

(( failures == 0 )) || exit 1
echo PASS
