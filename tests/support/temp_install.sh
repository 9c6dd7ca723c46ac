#!/usr/bin/env bash
# Runs a test in a temporary installation folder (see temporary_installation.sh),
# so what the test writes (settings, favourites, live-browse records, logs)
# never reaches build/bin or build/tests. The libraries are loaded from the
# temporary folder, so they find their files there; the test program is
# copied in and run from there too, so what its own code keeps beside itself
# (the code of static libraries linked into it) lands there as well, and two
# tests never share a file, nor the user's own settings.
#
#   temp_install.sh <installation folder> <test program> [arguments...]
set -u
source "$(dirname "$0")/temporary_installation.sh"
bin=$(cd "$1" && pwd)
program=$2
shift 2
install=$(mktemp -d /tmp/zevo-install-XXXXXX)
trap 'rm -rf "$install"' EXIT
make_temporary_installation "$bin" "$install" || exit 1
cp "$program" "$install/" || exit 1

# The user's own files (profile.ini with the last login, the sealing key)
# belong to this test alone: tests running side by side must not see each
# other's logins.
mkdir -m 700 "$install/.config" "$install/.state" || exit 1
export XDG_CONFIG_HOME=$install/.config XDG_STATE_HOME=$install/.state

export LD_LIBRARY_PATH=$install${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export ZEVO_INSTALL_DIR=$install
"$install/${program##*/}" "$@"
