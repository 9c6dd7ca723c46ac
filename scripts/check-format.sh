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
[ "${#files[@]}" -gt 0 ] || exit 0
# One clang-format run over many files at a time (starting it per file cost
# minutes); each violation it reports names its file.
report=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1) && status=0 || status=$?
mapfile -t differing < <(printf '%s\n' "$report" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ "${#differing[@]}" -gt 0 ]; then
    printf '%s\n' "${differing[@]}"
    echo "${#differing[@]} file(s) differ from .clang-format; run clang-format -i on them" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    printf '%s\n' "$report" >&2
    echo "clang-format failed (exit $status)" >&2
    exit 2
fi
