#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the client and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
if [ ! -x build/bin/ZevoClient ]; then
  echo "ZevoClient is not built yet: the libraries and their tests are ready, the program is not."
  exit 0
fi
exec build/bin/ZevoClient "$@"
