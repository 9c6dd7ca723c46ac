#!/usr/bin/env bash
# Runs a test in a temporary installation folder (see temporary_installation.sh),
# so what the test writes (settings, favourites, live-browse records, logs)
# never reaches build/bin. The libraries are loaded from the temporary folder,
# so they find their files there.
#
#   temp_install.sh <installation folder> <test program> [arguments...]
set -u
source "$(dirname "$0")/temporary_installation.sh"
bin=$(cd "$1" && pwd)
shift
install=$(mktemp -d /tmp/zevo-install-XXXXXX)
trap 'rm -rf "$install"' EXIT
make_temporary_installation "$bin" "$install"

export LD_LIBRARY_PATH=$install${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export ZEVO_INSTALL_DIR=$install
"$@"
