#!/usr/bin/env bash
# Runs the decoder set-up tool (ZevoSimpleTool) against three fake decoders,
# both in a network namespace of their own (loopback only, multicast routed
# through it), so the multicast search and configuration never leave this
# machine. Started by `scripts/run.sh --simple-tool` after the build; what it
# starts stops when the tool exits. Press "搜索" (search): the decoders appear
# within five seconds; double-click one to open its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${ZEVO_IN_NAMESPACE:-}" != 1 ]; then
  # root makes the namespace directly; anyone else inside a user namespace of their own.
  map=()
  [ "$(id -u)" -eq 0 ] || map=(--map-root-user)
  exec env ZEVO_IN_NAMESPACE=1 unshare --net "${map[@]}" bash "$0" "$@"
fi
ip link set lo up multicast on
ip route add 224.0.0.0/4 dev lo src 127.0.0.1

build/tests/fake_decoder --count 3 >build/run-simpletool-decoders.log 2>&1 &
decoders=$!
trap 'kill "$decoders" 2>/dev/null || true; wait "$decoders" 2>/dev/null || true' EXIT
# An interrupted run still stops the decoders (through the EXIT trap).
trap 'exit 130' INT
trap 'exit 143' TERM HUP
echo "Fake decoders answer the search; what they are sent is in build/run-simpletool-decoders.log"
build/bin/ZevoSimpleTool
