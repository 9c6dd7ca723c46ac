#!/usr/bin/env bash
# Compiles every header of the deliverables on its own, with the flags of its
# target; described in scripts/check_headers.py.
# Usage: scripts/check-headers.sh [-j JOBS] [--build DIR] [TREE]
set -euo pipefail
command -v python3 >/dev/null || { echo "python3 is missing (Debian package python3)" >&2; exit 2; }
exec python3 "$(dirname "$0")/check_headers.py" "$@"
