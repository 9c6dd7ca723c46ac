#pragma once
// The folders the live view writes recordings and snapshots into.
#include <string>

// Whether the folder exists (creating it and its missing parents, private to
// the user, 0700, when it does not).
bool EnsurePrivateFolder(const std::string& folder);
