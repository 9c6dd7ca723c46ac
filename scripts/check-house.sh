#!/usr/bin/env bash
# The house rules that the compiler does not check (docs/architecture.md);
# the rules and their exceptions are described in scripts/check_house.py.
# Usage: scripts/check-house.sh [TREE]
#   TREE is the source tree to examine (default: this one); every rule is
#   enforced (--strict, once needed for the newer ones, is still accepted).
set -euo pipefail
command -v python3 >/dev/null || { echo "python3 is missing (Debian package python3)" >&2; exit 2; }
exec python3 "$(dirname "$0")/check_house.py" "$@"
