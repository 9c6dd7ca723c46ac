# The map server of scripts/run.sh: pictures for the simulator's sample maps
# served by pyftpdlib. Sourced; uses run.sh's `pids` list.

# Callers source this from anywhere: the server script is found beside it.
map_server_source=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# start_map_server RUN_FOLDER MAP_LIST: generates a picture (ffmpeg) for each
# path in MAP_LIST below RUN_FOLDER/maps-root and starts the server; sets map_port.
start_map_server() {
  local run=$1 list=$2 root=$1/maps-root
  local sources=(testsrc2 smptehdbars mandelbrot rgbtestsrc cellauto)
  local n=0 path
  [ -s "$list" ] || { echo "The CMS simulator listed no maps"; return 1; }
  while read -r path; do
    [ -n "$path" ] || continue
    mkdir -p "$root$(dirname "$path")"
    [ -s "$root$path" ] && continue
    ffmpeg -loglevel error -y -f lavfi -i "${sources[n % ${#sources[@]}]}=size=1600x1000" -frames:v 1 \
      "$root$path" </dev/null || { echo "ffmpeg could not draw $path"; return 1; }
    n=$((n + 1))
  done <"$list"
  /usr/bin/python3 "$map_server_source/../tests/support/peers/ftp_test_server.py" --root "$root" --port 0 --user map --password 804917 \
    >"$run/maps.log" 2>&1 &
  pids+=($!)
  map_port=""
  local server=$!
  # Python starts slowly on a loaded machine: wait while the server lives.
  for _ in $(seq 1 600); do
    map_port=$(awk '/^PORT / {print $2; exit}' "$run/maps.log" 2>/dev/null || true)
    [ -n "$map_port" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$map_port" ] || { echo "The map server did not start (python3-pyftpdlib):"; cat "$run/maps.log"; return 1; }
}

# set_map_server_port SETTINGS_FILE PORT: the map server's port in section EMap.
set_map_server_port() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
import xml.etree.ElementTree as tree
path, port = sys.argv[1], sys.argv[2]
document = tree.parse(path)
section = document.getroot().find("EMap")
if section is None:
    section = tree.SubElement(document.getroot(), "EMap")
key = section.find("ftp_port")
if key is None:
    key = tree.SubElement(section, "ftp_port")
key.text = port
document.write(path, encoding="UTF-8", xml_declaration=True)
PY
}
