# Sourced: make_temporary_installation <installation folder> <new folder>
# lays out a temporary installation: the libraries, modules and adapter
# folders of the build's installation folder linked in, tav/config/ copied
# from the shipped settings (<build>/shipped/, the files of resources/ as the
# build installs them, never run from; not the installation's own, which a
# run of the client may have changed), log/ empty, and the programs
# (ZevoClient, the player's launcher ZevoIndiePlayer, the log-on launcher
# ZevoAvoidUAC) copied (a program finds its folder through /proc/self/exe,
# which resolves links). What runs from it writes only there, never into build/bin.
make_temporary_installation() {
  local bin=$1 install=$2 entry name
  local shipped=$bin/../shipped/tav/config
  if [ ! -f "$shipped/cu_config.xml" ]; then
    echo "no shipped settings in $shipped: build the target ZevoResources" >&2
    return 1
  fi
  mkdir -p "$install/tav" "$install/log"
  for entry in "$bin"/*; do
    name=${entry##*/}
    case $name in
    tav | log) ;;
    ZevoClient | ZevoIndiePlayer | ZevoAvoidUAC) cp "$entry" "$install/$name" ;;
    # Libraries, modules and the adapters' folders (bin/NAME/NAME.so); files
    # and folders an earlier run left there (kolstream.log, crash reports,
    # download/, record/) are not linked, or writes to them would go through
    # the link into build/bin.
    *.so) ln -s "$entry" "$install/$name" ;;
    *) [ -f "$entry/$name.so" ] && ln -s "$entry" "$install/$name" ;;
    esac
  done
  # Pictures, sounds and language files are only read: linked. Settings files
  # a run left beside the shipped ones (favourites, tours, live-browse
  # records) are not taken over.
  for entry in "$bin"/tav/*; do
    name=${entry##*/}
    [ "$name" = config ] || ln -s "$entry" "$install/tav/$name"
  done
  cp -r "$shipped" "$install/tav/config"
}

# set_installation_language <installation folder> <login_lang>: the language
# the client and its programs speak there (0 Chinese, 1 English).
set_installation_language() {
  local config=$1/tav/config/cu_config.xml
  if grep -q "<login_lang>" "$config"; then
    sed -i "s#<login_lang>[^<]*</login_lang>#<login_lang>$2</login_lang>#" "$config"
  else
    sed -i "s#<culogin>#<culogin>\n        <login_lang>$2</login_lang>#" "$config"
  fi
}
