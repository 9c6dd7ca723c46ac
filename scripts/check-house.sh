#!/usr/bin/env bash
# The house rules that the compiler does not check (docs/architecture.md);
# the rules and their exceptions are described in scripts/check_house.py.
# Usage: scripts/check-house.sh [--build DIR] [TREE]
#   TREE is the source tree to examine (default: this one), DIR its configured
#   build (default: TREE/build; built, the compiler's dependency output is read
#   too); every rule is enforced (--strict is still accepted).
set -euo pipefail
command -v python3 >/dev/null || { echo "python3 is missing (Debian package python3)" >&2; exit 2; }
command -v cmake >/dev/null || { echo "cmake is missing (Debian package cmake)" >&2; exit 2; }
exec python3 "$(dirname "$0")/check_house.py" "$@"
