# Sourced: make_temporary_installation <installation folder> <new folder>
# lays out a temporary installation: the libraries, modules and adapter
# folders of the build's installation folder linked in, tav/config/ copied,
# log/ empty, and the program ZevoClient copied (a program finds its folder
# through /proc/self/exe, which resolves links). What runs from it writes only
# there, never into build/bin.
make_temporary_installation() {
  local bin=$1 install=$2 entry name
  mkdir -p "$install/tav" "$install/log"
  for entry in "$bin"/*; do
    name=${entry##*/}
    case $name in
    tav | log) ;;
    ZevoClient) cp "$entry" "$install/$name" ;;
    # Libraries, modules and the adapters' folders; files an earlier run left
    # there (kolstream.log, crash reports) are not linked, or writes to them
    # would go through the link into build/bin.
    *.so) ln -s "$entry" "$install/$name" ;;
    *) [ -d "$entry" ] && ln -s "$entry" "$install/$name" ;;
    esac
  done
  for entry in "$bin"/tav/*; do
    name=${entry##*/}
    if [ "$name" = config ]; then
      cp -r "$entry" "$install/tav/config"
    else
      ln -s "$entry" "$install/tav/$name"
    fi
  done
  mkdir -p "$install/tav/config"
}
