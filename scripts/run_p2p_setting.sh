# Sourced by run.sh.
# set_p2p_server SETTINGS_FILE HOST PORT: the P2P service's server in section P2P.
set_p2p_server() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import sys
import xml.etree.ElementTree as tree
path, host, port = sys.argv[1], sys.argv[2], sys.argv[3]
document = tree.parse(path)
section = document.getroot().find("P2P")
if section is None:
    section = tree.SubElement(document.getroot(), "P2P")
for name, value in (("server_host", host), ("server_port", port)):
    key = section.find(name)
    if key is None:
        key = tree.SubElement(section, name)
    key.text = value
document.write(path, encoding="UTF-8", xml_declaration=True)
PY
}
