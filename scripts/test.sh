#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# first the full build, then the parsers of outside data under ASan and UBSan,
# then every fuzz target briefly under libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
jobs=$(nproc)
export HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

bash scripts/check-format.sh
cmake -S . -B build -G Ninja -DZEVO_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build-asan -G Ninja -DZEVO_SANITIZE=ON
cmake --build build-asan -j "$jobs" --target zevo_sanitized
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L sanitize --timeout 900

# The fuzz targets, built with clang and libFuzzer, each run for a short while
# from its seeds and the kept corpus (a copy: the run leaves the tree as it was).
rm -rf build-fuzz/ci-corpus
mkdir -p build-fuzz
cp -r fuzzers/corpus build-fuzz/ci-corpus
bash scripts/fuzz.sh -t 20 -c build-fuzz/ci-corpus
