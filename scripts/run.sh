#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the client and runs it against a
# simulated CMS on this machine, whose channels show a local RTSP test camera
# and whose records a simulated storage server plays (README.md says what the
# sample holds and what to click in each tab).
# The client uses a profile folder of its own under build/run/ (the user's
# files and the installation's settings), so neither a user's real profile nor
# build/bin's shipped settings change. What this script starts stops when the
# client exits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
# --simple-tool: the decoder set-up tool with fake decoders answering it instead.
if [ "${1:-}" = "--simple-tool" ]; then exec bash scripts/run_simpletool.sh; fi

run=$(pwd)/build/run
mkdir -p "$run/config/zevo" "$run/state" "$run/runtime"
chmod 700 "$run" "$run/config" "$run/config/zevo" "$run/state" "$run/runtime"

pids=()
stop_started() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_started EXIT
# An interrupted script still stops what it started (through the EXIT trap).
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The port a test server writes to its log as "PORT <n>", once it does (empty after 30 s).
port_in_log() {
  local port=""
  for _ in $(seq 1 300); do
    port=$(awk '/^PORT / {print $2; exit}' "$1" 2>/dev/null || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  echo "$port"
}

# The camera: GStreamer's RTSP server on a free port of 127.0.0.1.
# A pipeline per client: the server deadlocks on shared live media under load (see the server's --unshared).
/usr/bin/python3 tests/support/rtsp/rtsp_test_server.py --port 0 --path /camera1 --unshared >"$run/camera.log" 2>&1 &
pids+=($!)
camera_port=$(port_in_log "$run/camera.log")
[ -n "$camera_port" ] || { echo "The RTSP test camera did not start:"; cat "$run/camera.log"; exit 1; }
camera_url="rtsp://127.0.0.1:$camera_port/camera1"

# The storage server: GStreamer's RTSP server playing a one-minute recording
# (a moving test picture with a tone, as a storage server keeps it: H.264 and
# G.711 A-law in Matroska) for every record of the simulator's record list,
# ended by the storage server's end-of-record packet; made once.
record=$run/record.mkv
if [ ! -s "$record" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=8000 -t 60 \
    -c:v libx264 -preset ultrafast -g 25 -bf 0 -profile:v baseline -pix_fmt yuv420p \
    -c:a pcm_alaw -ar 8000 -ac 1 "$record.part.mkv" && mv "$record.part.mkv" "$record" ||
    { echo "ffmpeg could not make the sample recording"; exit 1; }
fi
/usr/bin/python3 tests/support/rtsp/rtsp_test_server.py --port 0 --path /record --file "$record" --end-marker \
  --transport tcp >"$run/storage.log" 2>&1 &
pids+=($!)
storage_port=$(port_in_log "$run/storage.log")
[ -n "$storage_port" ] || { echo "The storage server did not start:"; cat "$run/storage.log"; exit 1; }
record_url="rtsp://127.0.0.1:$storage_port/record"

# The simulated CMS: its sample organisation, every channel's live URL
# pointing at the camera and every record's at the storage server started above.
sed "s#mediaUrlTemplate=\"[^\"]*\"#mediaUrlTemplate=\"$camera_url\" recordUrlTemplate=\"$record_url\"#" \
  tests/support/cms/cms_simulator.xml >"$run/cms_simulator.xml"
grep -q "recordUrlTemplate=\"$record_url\"" "$run/cms_simulator.xml" || {
  echo "tests/support/cms/cms_simulator.xml has no mediaUrlTemplate for the camera"
  exit 1
}
rm -f "$run/cms.port"
rm -f "$run/maps.txt"
build/tests/cms_simulator --config "$run/cms_simulator.xml" --push-alarms 5 --flip-devices 20 --port-file "$run/cms.port" \
  --map-list "$run/maps.txt" >"$run/cms.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$run/cms.port" ] && break
  sleep 0.1
done
[ -s "$run/cms.port" ] || { echo "The CMS simulator did not start:"; cat "$run/cms.log"; exit 1; }
cms_port=$(cat "$run/cms.port")

# The map server: pyftpdlib on a free port of 127.0.0.1 serving a generated
# picture for each of the simulator's sample maps, to the map account's
# default user and password; the port goes into the settings below.
source scripts/run_map_server.sh
start_map_server "$run" "$run/maps.txt"

# The P2P test server: two servers, on 127.0.0.1 and 127.0.0.2, for the P2P
# service's registration, server list and NAT test.
build/tests/p2p_test_server --servers 2 >"$run/p2p.log" 2>&1 &
pids+=($!)
p2p_port=""
for _ in $(seq 1 100); do
  grep -q '^READY' "$run/p2p.log" 2>/dev/null && p2p_port=$(awk '/^SERVER 127.0.0.1 / {print $3; exit}' "$run/p2p.log")
  [ -n "$p2p_port" ] && break
  sleep 0.1
done
[ -n "$p2p_port" ] || { echo "The P2P test server did not start:"; cat "$run/p2p.log"; exit 1; }

# The remembered login names the simulator and its user; the password is typed.
export XDG_CONFIG_HOME=$run/config XDG_STATE_HOME=$run/state XDG_RUNTIME_DIR=$run/runtime
profile=$run/config/zevo/profile.ini
if [ -f "$profile" ]; then
  sed -i -e "s/^CMS_IP=.*/CMS_IP=127.0.0.1/" -e "s/^CMS_PORT=.*/CMS_PORT=$cms_port/" "$profile"
else
  (umask 077; printf '[CU_LOGIN]\nCMS_IP=127.0.0.1\nCMS_PORT=%s\nLOGIN_USER=admin\n' "$cms_port" >"$profile")
fi

# The installation the client runs from (build/run/install): build/bin's
# programs and libraries, and its settings (tav/config) kept in
# build/run/settings from one run to the next, so build/bin's shipped
# settings stay as the build installed them. The first run starts from the
# shipped settings. Only the links, the program and tav/ are laid out again:
# what earlier runs left there (downloads, recordings, snapshots, crash
# reports, logs) stays.
source tests/support/temporary_installation.sh
install=$run/install
mkdir -p "$install"
find "$install" -mindepth 1 -maxdepth 1 \( -type l -o -name ZevoClient -o -name tav \) -exec rm -rf {} +
make_temporary_installation "$(pwd)/build/bin" "$install"
if [ -d "$run/settings" ]; then
  rm -rf "$install/tav/config"
else
  mv "$install/tav/config" "$run/settings"
fi
ln -s "$run/settings" "$install/tav/config"
set_map_server_port "$run/settings/cu_config.xml" "$map_port"
source scripts/run_p2p_setting.sh
set_p2p_server "$run/settings/cu_config.xml" 127.0.0.1 "$p2p_port"

echo "Simulated CMS on 127.0.0.1:$cms_port, test camera at $camera_url, storage server at $record_url,"
echo "P2P test server on 127.0.0.1:$p2p_port"
echo "Map pictures by FTP on 127.0.0.1:$map_port"
echo "Log in as admin with the password: admin"
"$install/ZevoClient" "$@"
