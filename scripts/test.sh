#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# first the full build, then the parsers of outside data under ASan and UBSan,
# then every fuzz target briefly under libFuzzer (side by side, one per core).
# Each stage prints its wall time; a summary closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
jobs=$(nproc)
# Most tests wait on sockets and peers more than they compute: a couple more
# than the cores keeps a small machine busy.
test_jobs=$((jobs < 4 ? 4 : jobs))
export HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

timings=()
stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "=== $name"
  "$@"
  timings+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
}
summary() {
  echo "=== stage times (${jobs} cores)"
  printf '%s\n' "${timings[@]}"
  printf '%5d s  total\n' "$SECONDS"
}
trap summary EXIT

stage "format check" bash scripts/check-format.sh
stage "configure" cmake -S . -B build -G Ninja -DZEVO_WERROR=ON
stage "build" cmake --build build -j "$jobs"
# The house check reads the configured and built tree: its compile commands,
# CMake's target graph and the compiler's dependency output.
stage "house check" bash scripts/check-house.sh --build build
# Every header of the deliverables compiles on its own with its target's flags.
stage "header check" bash scripts/check-headers.sh -j "$jobs" --build build
# Tests write nothing into build/bin or build/tests: compared after the run.
bash scripts/check-untouched.sh record build build/untouched-listing.txt
stage "tests" ctest --test-dir build --output-on-failure -j "$test_jobs" --timeout 600
stage "tests left build/bin and build/tests as they were" \
  bash scripts/check-untouched.sh compare build build/untouched-listing.txt

stage "sanitizer configure" cmake -S . -B build-asan -G Ninja -DZEVO_SANITIZE=ON
stage "sanitizer build" cmake --build build-asan -j "$jobs" --target zevo_sanitized
bash scripts/check-untouched.sh record build-asan build-asan/untouched-listing.txt
stage "sanitizer tests" ctest --test-dir build-asan --output-on-failure -j "$test_jobs" -L sanitize --timeout 900
stage "sanitizer tests left build-asan/bin and build-asan/tests as they were" \
  bash scripts/check-untouched.sh compare build-asan build-asan/untouched-listing.txt

# The fuzz targets, built with clang and libFuzzer, each run for a short while
# from its seeds and the kept corpus (a copy: the run leaves the tree as it was).
rm -rf build-fuzz/ci-corpus
mkdir -p build-fuzz
cp -r fuzzers/corpus build-fuzz/ci-corpus
stage "fuzz build and run" bash scripts/fuzz.sh -t 20 -j "$jobs" -c build-fuzz/ci-corpus
