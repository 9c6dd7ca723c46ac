#!/usr/bin/env bash
# Lists the C++ files whose formatting differs from .clang-format and exits
# non-zero when there is any. Usage: scripts/check-format.sh [file...]
# (without arguments: every tracked .cpp and .h file).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing (Debian package clang-format)" >&2; exit 2; }
if [ "$#" -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
differing=0
for file in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "$file"
        differing=$((differing + 1))
    fi
done
if [ "$differing" -gt 0 ]; then
    echo "$differing file(s) differ from .clang-format; run clang-format -i on them" >&2
    exit 1
fi
