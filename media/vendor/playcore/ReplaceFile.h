#pragma once
// Writes a whole file under a temporary name in the same folder and renames it
// into place, so a reader sees the old file or the complete new one, never a
// part. False (and no file left behind) when any step fails.
#include <cstddef>
#include <cstdint>
#include <string>

bool ReplaceFileWith(const std::string& path, const uint8_t* data, size_t length);
// Moves a finished file into place the same way (the temporary file must lie
// in the target's folder).
bool RenameIntoPlace(const std::string& temporary, const std::string& path);
// A fresh temporary name beside `path` (the file is created, empty); empty
// when it cannot be made.
std::string TemporaryBeside(const std::string& path);
