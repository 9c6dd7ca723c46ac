#pragma once
// Where the running program and its libraries live.
#include <string>

// Full path of the process's executable ("" when it cannot be read).
std::string ExecutablePath();

// Full path of the executable or shared library that contains `address`.
std::string ModulePathOfAddress(const void* address);

// The folder part of a path, with its trailing "/"; "" for a path without "/".
std::string FolderOfPath(const std::string& path);
