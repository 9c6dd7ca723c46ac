#!/usr/bin/env bash
# The house rules that the compiler does not check (docs/architecture.md);
# the rules and their exceptions are described in scripts/check_house.py.
# Usage: scripts/check-house.sh [--strict] [TREE]
#   --strict (or ZEVO_HOUSE_STRICT=1) also fails on the rules not yet enforced;
#   TREE is the source tree to examine (default: this one).
set -euo pipefail
command -v python3 >/dev/null || { echo "python3 is missing (Debian package python3)" >&2; exit 2; }
exec python3 "$(dirname "$0")/check_house.py" "$@"
