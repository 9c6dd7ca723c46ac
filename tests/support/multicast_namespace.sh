# Sourced by a test script that runs in a network namespace of its own with
# multicast on the loopback (as tests/support/peers/NetNamespace.h makes one):
#
#   source "$source_dir/tests/support/multicast_namespace.sh"
#   run_in_multicast_namespace "$0" "$@"
#
# The first call runs the script again inside a new namespace and never
# returns; inside, it sets the loopback up. Root makes the namespace itself;
# an ordinary user in a user namespace of its own, keeping its ids and the
# capabilities ip needs. Exits 77 (ctest: skipped) where this machine gives
# ordinary users no user namespaces.
run_in_multicast_namespace() {
  if [ "${ZEVO_IN_NAMESPACE:-}" != 1 ]; then
    command -v unshare >/dev/null || { echo "FAIL: unshare is missing: install the Debian package util-linux" >&2; exit 1; }
    local own=()
    if [ "$(id -u)" -ne 0 ]; then
      own=(--user --map-current-user --keep-caps)
      local refused
      if ! refused=$(unshare "${own[@]}" --net true 2>&1); then
        echo "SKIP: needs root, or user namespaces for an ordinary user, to make its own network namespace: $refused"
        exit 77
      fi
    fi
    exec env ZEVO_IN_NAMESPACE=1 unshare "${own[@]}" --net bash "$@"
  fi
  ip link set lo up multicast on && ip route add 224.0.0.0/4 dev lo src 127.0.0.1 ||
    { echo "FAIL: the namespace's loopback cannot carry multicast (iproute2)" >&2; exit 1; }
}
