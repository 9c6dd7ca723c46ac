#!/bin/bash
# The player's media types, as a desktop sees them: the installed
# shared-mime-info package is well-formed and update-mime-database takes it
# without a complaint; in a temporary XDG data folder (never the user's) GIO
# gives sample files of each extension, in either case, their type; the
# desktop entry lists every type and is the registered application for each.
set -euo pipefail
bin="$1"
package="$bin/zevo-player-mime.xml"
entry="$bin/zevo-player.desktop"

need() {
  command -v "$1" >/dev/null || { echo "$1 is missing: install the Debian package $2" >&2; exit 1; }
}
need xmllint libxml2-utils
need update-mime-database shared-mime-info
need update-desktop-database desktop-file-utils
need gio libglib2.0-bin

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_DIRS="$work/data:/usr/share"
mkdir -p "$work/data/mime/packages" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$work/samples"

xmllint --noout "$package"
cp "$package" "$work/data/mime/packages/"
complaints="$(update-mime-database "$work/data/mime" 2>&1)"
[ -z "$complaints" ] || { echo "update-mime-database complains: $complaints" >&2; exit 1; }

cp "$entry" "$XDG_DATA_HOME/applications/"
update-desktop-database "$XDG_DATA_HOME/applications"
listed="$(sed -n 's/^MimeType=//p' "$entry")"

failed=0
content_type() {
  gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
for extension in hik dah hbn xmt; do
  type="application/x-zevo-$extension"
  for name in "cam_1.$extension" "CAM_2.${extension^^}"; do
    # A recording's first bytes: an H.264 start code and a parameter set.
    printf '\0\0\0\1\x67\x42\xc0\x1e' > "$work/samples/$name"
    head -c 512 /dev/zero >> "$work/samples/$name"
    found="$(content_type "$work/samples/$name")"
    [ "$found" = "$type" ] || { echo "$name is $found, not $type" >&2; failed=1; }
  done
  case ";$listed" in *";$type;"*) ;; *) echo "MimeType lacks $type" >&2; failed=1 ;; esac
done
# Every listed type, ours and the standard ones, opens with the player.
IFS=';' read -r -a types <<< "$listed"
for type in "${types[@]}"; do
  [ -n "$type" ] || continue
  opens="$(gio mime "$type")"
  grep -qx $'\tzevo-player.desktop' <<< "$opens" || { echo "$type does not open with the player: $opens" >&2; failed=1; }
done
[ "$failed" = 0 ]
echo "the player's media types are installed and open with zevo-player.desktop"
