#pragma once
// Folders of the running program and of the library that carries this copy of
// the helpers. Folders end with "/".
#include <string>

// Full path of the program or library that contains `address`.
std::string GetModulePathOf(const void* address);
// Folder of the library (or program) that contains this copy of the helpers.
std::string GetModuleDirectory();
// Folder of the process's executable.
std::string GetExeDirectory();
