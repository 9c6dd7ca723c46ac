#!/usr/bin/env bash
# Runs a test in a temporary installation folder: every file of the build's
# installation folder linked in, but tav/config/ copied and log/ empty, so what
# the test writes (settings, favourites, live-browse records, logs) never
# reaches build/bin. The libraries are loaded from the temporary folder, so
# they find their files there.
#
#   temp_install.sh <installation folder> <test program> [arguments...]
set -u
bin=$(cd "$1" && pwd)
shift
install=$(mktemp -d /tmp/zevo-install-XXXXXX)
trap 'rm -rf "$install"' EXIT

for entry in "$bin"/*; do
  name=${entry##*/}
  case $name in
  tav | log) ;;
  *) ln -s "$entry" "$install/$name" ;;
  esac
done
mkdir -p "$install/tav" "$install/log"
for entry in "$bin"/tav/*; do
  name=${entry##*/}
  if [ "$name" = config ]; then
    cp -r "$entry" "$install/tav/config"
  else
    ln -s "$entry" "$install/tav/$name"
  fi
done
mkdir -p "$install/tav/config"

export LD_LIBRARY_PATH=$install${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export ZEVO_INSTALL_DIR=$install
"$@"
