#pragma once
// Replaces a file in one step: the bytes go to a new temporary file in the same
// folder, which is flushed and then renamed over the target. A crash or a full
// disk leaves either the old file or the new one, never a half-written one.
#include <string>

// False when the file could not be replaced; `error` then says why.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
