#!/usr/bin/env bash
# Tests write nothing into a build folder: a listing of the whole folder with
# every file's checksum and every link's target, taken after the build and
# before the tests and compared after them. Left out are what the test run
# itself keeps there: ctest's record (Testing/), the header check's compiles
# beside the tests (header-check/), ninja's own records of the build (which a
# run with nothing to build may rewrite), the house check's target graph
# (house/, CMakeGraphVizOptions.cmake) with what CMake rewrites when that check
# configures the folder again (CMakeCache.txt, build.ninja, its scratch
# folder), and the listing. Tests write their pictures
# and logs to $ZEVO_ARTIFACT_DIR (tests/support/ArtifactDir.h) instead.
#
#   check-untouched.sh record <build folder> <listing file>
#   check-untouched.sh compare <build folder> <listing file>
#
# compare prints what was added, removed or changed and exits 1 when anything was.
set -euo pipefail
[ "$#" -eq 3 ] || { echo "usage: $0 record|compare <build folder> <listing file>" >&2; exit 2; }
mode=$1 build=$2 listing=$3
listing_name=$(realpath -m --relative-to="$build" "$listing")

list() {
  # One line a path: "bin/tav  dir", "bin/x  link -> target", "bin/y  file <sha256>".
  (cd "$build" && {
    local skip=(\( -path ./Testing -o -path ./header-check -o -path ./.ninja_log -o -path ./.ninja_deps
      -o -path ./house -o -path ./CMakeGraphVizOptions.cmake -o -path ./CMakeCache.txt -o -path ./build.ninja
      -o -path ./CMakeFiles/CMakeScratch -o -path "./$listing_name" \) -prune -o)
    find . -mindepth 1 "${skip[@]}" -type d -printf '%P  dir\n'
    find . -mindepth 1 "${skip[@]}" -type l -printf '%P  link -> %l\n'
    find . -mindepth 1 "${skip[@]}" -type f -print0 | xargs -0 -r sha256sum | sed -E 's/^([0-9a-f]{64})  (\.\/)?(.*)$/\3  file \1/'
  } | LC_ALL=C sort)
}

case $mode in
record) list >"$listing" ;;
compare)
  [ -f "$listing" ] || { echo "no listing $listing to compare with" >&2; exit 2; }
  if ! changes=$(diff "$listing" <(list)); then
    echo "The tests changed $build (< before, > after):"
    printf '%s\n' "$changes"
    exit 1
  fi
  echo "$build is as it was before the tests"
  ;;
*) echo "usage: $0 record|compare <build folder> <listing file>" >&2; exit 2 ;;
esac
