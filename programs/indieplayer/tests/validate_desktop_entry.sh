#!/bin/bash
# The player's desktop entry passes desktop-file-validate, starts the installed
# launcher and names the media types of the files it opens.
set -euo pipefail
entry="$1"
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is missing: install the Debian package desktop-file-utils" >&2
  exit 1
fi
desktop-file-validate "$entry"
folder="$(dirname "$entry")"
grep -qx "Exec=\"$folder/ZevoIndiePlayer\" %f" "$entry" || { echo "Exec does not start $folder/ZevoIndiePlayer" >&2; exit 1; }
for type in video/x-matroska video/x-msvideo video/mp4; do
  grep -q "^MimeType=.*$type;" "$entry" || { echo "MimeType lacks $type" >&2; exit 1; }
done
echo "zevo-player.desktop is valid"
