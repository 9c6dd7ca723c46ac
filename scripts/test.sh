#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# first the full build, then the parsers of outside data under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
jobs=$(nproc)
export HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build-asan -G Ninja -DZEVO_SANITIZE=ON
cmake --build build-asan -j "$jobs" --target zevo_sanitized
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L sanitize --timeout 900
