#pragma once
// The user's own folders for the program, each ending with "/" and created
// private (0700) on first use. "" when the folder cannot be made safe.
#include <string>

// $XDG_CONFIG_HOME/zevo/ (default ~/.config/zevo/): settings, the profile file, keys.
std::string UserConfigDir();
// $XDG_STATE_HOME/zevo/ (default ~/.local/state/zevo/): logs and state kept between runs.
std::string UserStateDir();
// $XDG_RUNTIME_DIR/zevo/ when that folder is the user's, else the state
// folder's run/ (a folder in the user's home: no other user can make it
// first, as one could a name in /tmp): locks and sockets of the running session.
std::string UserRuntimeDir();

// Creates `path` and its missing parents; the last folder is made 0700 and must
// belong to the user and be no link. True when it is usable.
bool MakePrivateFolder(const std::string& path);
