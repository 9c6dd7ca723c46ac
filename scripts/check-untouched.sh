#!/usr/bin/env bash
# Tests write nothing into the installation folder (bin/) or beside the test
# programs (tests/) of a build: a listing of both with every file's checksum
# and every link's target, taken before the tests and compared after.
#
#   check-untouched.sh record <build folder> <listing file>
#   check-untouched.sh compare <build folder> <listing file>
#
# compare prints what was added, removed or changed and exits 1 when anything was.
set -euo pipefail
[ "$#" -eq 3 ] || { echo "usage: $0 record|compare <build folder> <listing file>" >&2; exit 2; }
mode=$1 build=$2 listing=$3

list() {
  # One line a path: "bin/tav  dir", "bin/x  link -> target", "bin/y  file <sha256>".
  (cd "$build" && {
    find bin tests -type d -printf '%p  dir\n'
    find bin tests -type l -printf '%p  link -> %l\n'
    find bin tests -type f -print0 | xargs -0 -r sha256sum | sed -E 's/^([0-9a-f]{64})  (.*)$/\2  file \1/'
  } | LC_ALL=C sort)
}

case $mode in
record) list >"$listing" ;;
compare)
  [ -f "$listing" ] || { echo "no listing $listing to compare with" >&2; exit 2; }
  if ! changes=$(diff "$listing" <(list)); then
    echo "The tests changed $build/bin or $build/tests (< before, > after):"
    printf '%s\n' "$changes"
    exit 1
  fi
  echo "$build/bin and $build/tests are as they were before the tests"
  ;;
*) echo "usage: $0 record|compare <build folder> <listing file>" >&2; exit 2 ;;
esac
