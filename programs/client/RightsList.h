#pragma once
// The rights list: the decimal numbers of the set bits (0 to 31, ascending) of
// the user's permission word, each followed by ";" (37 gives "0;2;5;"); empty
// when no bit is set.
#include <cstdint>
#include <string>

// Appends the list of `permissions` to `list`.
void BuildRightsList(uint32_t permissions, std::string& list);
// Whether the right `right` (decimal text) is in the list. Adds a leading and a
// trailing ";" to the list where missing.
bool HasRight(std::string& list, const char* right);
