#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# first the full build, then the parsers of outside data under ASan and UBSan,
# then every fuzz target briefly under libFuzzer (side by side, one per core).
# Each stage prints its wall time; a summary closes the run.
#
# The tests mostly wait on sockets, peers and X servers, so the next stages'
# builds run beside them at idle priority: they take only the time the tests
# leave unused and never delay a test's wake-up.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
jobs=$(nproc)
# Most tests wait on sockets and peers more than they compute: a couple more
# than the cores keeps a small machine busy.
test_jobs=$((jobs < 4 ? 4 : jobs))
export HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# An empty compiler cache (a fresh machine) only costs: every compile misses,
# and each miss is preprocessed once more to be stored (about a tenth more CPU
# for the builds, two fifths for the header check). The run uses the cache
# only when it already holds something.
if [ -z "$(find "$CCACHE_DIR" -mindepth 2 -type f -print -quit 2>/dev/null)" ]; then
  export CCACHE_DISABLE=1
fi

timings=()
stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "=== $name"
  "$@"
  timings+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
}

# Stages beside the tests: each in a session of its own (so that a failed run
# can stop all of it), its output kept until it is awaited.
beside_dir=$(mktemp -d)
declare -A beside_pids=()
if chrt --idle 0 true 2>/dev/null; then
  idle=(chrt --idle 0 nice -n 19)
else
  idle=(nice -n 19)
fi
beside() {
  local name=$1
  shift
  local log=$beside_dir/${name// /-}
  setsid "${idle[@]}" bash -c 'start=$SECONDS; "$@"; status=$?; echo $((SECONDS - start)) >"$0.time"; exit $status' \
    "$log" "$@" >"$log.log" 2>&1 &
  beside_pids[$name]=$!
}
await() {
  local name=$1 status=0
  local log=$beside_dir/${name// /-}
  local start=$SECONDS
  wait "${beside_pids[$name]}" || status=$?
  unset "beside_pids[$name]"
  echo "=== $name (beside the tests; waited $((SECONDS - start)) s more)"
  cat "$log.log"
  timings+=("$(printf '%5s s  %s (beside the tests)' "$(cat "$log.time" 2>/dev/null || echo '?')" "$name")")
  return "$status"
}

finish() {
  local pid
  for pid in "${beside_pids[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  rm -rf "$beside_dir"
  echo "=== stage times (${jobs} cores)"
  printf '%s\n' "${timings[@]}"
  printf '%5d s  total\n' "$SECONDS"
}
trap finish EXIT

stage "format check" bash scripts/check-format.sh
stage "configure" cmake -S . -B build -G Ninja -DZEVO_WERROR=ON
stage "build" cmake --build build -j "$jobs"
# The house check runs among the tests (HouseCheckTests checks this tree from
# its build, beside the check's own planted faults).

# Every header of the deliverables compiles on its own with its target's
# flags; the sanitizer build goes on meanwhile. It is clang's: at -O0 with the
# sanitizers clang compiles in about 40 % less CPU time than GCC, and its UBSan
# also checks the alignment of what a reference binds to.
beside "header check" bash scripts/check-headers.sh -j "$jobs" --build build
beside "sanitizer build" bash -c 'CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DZEVO_SANITIZE=ON >/dev/null &&
  cmake --build build-asan -j "$1" --target zevo_sanitized' _ "$jobs"
# Tests write their pictures and logs into a folder of this run, kept for a
# look afterwards, and nothing into the build folder: compared after the run.
export ZEVO_ARTIFACT_DIR=$(mktemp -d /tmp/zevo-test-artifacts-XXXXXX)
echo "test artifacts: $ZEVO_ARTIFACT_DIR"
bash scripts/check-untouched.sh record build build/untouched-listing.txt
stage "tests" ctest --test-dir build --output-on-failure -j "$test_jobs" --timeout 600
stage "tests left build as it was" bash scripts/check-untouched.sh compare build build/untouched-listing.txt
await "header check"
await "sanitizer build"

# The fuzz targets are built with clang and libFuzzer beside the sanitizer
# tests and then each run for a short while from its seeds and the kept corpus
# (a copy: the run leaves the tree as it was). Five seconds a target replay the
# corpus (the largest in under a second) and explore a little; long runs are
# scripts/fuzz.sh's own.
beside "fuzz build" bash scripts/fuzz.sh -n
bash scripts/check-untouched.sh record build-asan build-asan/untouched-listing.txt
stage "sanitizer tests" ctest --test-dir build-asan --output-on-failure -j "$test_jobs" -L sanitize --timeout 900
stage "sanitizer tests left build-asan as it was" \
  bash scripts/check-untouched.sh compare build-asan build-asan/untouched-listing.txt
await "fuzz build"

rm -rf build-fuzz/ci-corpus
mkdir -p build-fuzz
cp -r fuzzers/corpus build-fuzz/ci-corpus
stage "fuzz run" bash scripts/fuzz.sh -t 5 -j "$jobs" -c build-fuzz/ci-corpus
