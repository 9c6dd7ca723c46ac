#pragma once
// Opens the folder of a file in the desktop's file manager with the file
// selected: org.freedesktop.FileManager1.ShowItems on the session bus, and
// when no file manager answers there, "xdg-open" on the folder (started
// directly, never through a shell). A symbolic link stands for its target.
#include <functional>
#include <string>

// False when the part of the path before its last "/" is not an existing
// folder (nothing is opened). The call returns before the file manager answers;
// `done` (optional) runs on the user-interface thread with true when the file
// manager took the request and false when the fallback was started.
bool OpenFolderOfPath(const std::string& path, std::function<void(bool)> done = nullptr);
