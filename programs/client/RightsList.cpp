/*
 * Converts a permission word to list text by appending, so callers wanting a fresh list must clear
 * the string first.
 */
#include "client/RightsList.h"

#include "common/StringUtil.h"

void BuildRightsList(uint32_t permissions, std::string& list) {
    for (int bit = 0; bit < 32; ++bit) {
        if (permissions & (1u << bit)) {
            list += std::to_string(bit);
            list += ';';
        }
    }
}

bool HasRight(std::string& list, const char* right) { return IsInSemicolonList(list, right); }
