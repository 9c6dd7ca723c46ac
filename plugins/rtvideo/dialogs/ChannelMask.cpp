/*
 * Converts channel masks to and from text: "5" sets bits 0 and 2, and MaskText gives "5" back.
 */
#include "plugins/rtvideo/dialogs/ChannelMask.h"

#include <cstdio>

uint32_t MaskFromText(const char* text) {
    int value = 0;
    if (!text || std::sscanf(text, "%d", &value) != 1) return 0;
    return static_cast<uint32_t>(value);
}

// Bit 31 alone is written as -2147483648.
std::string MaskText(uint32_t mask) { return std::to_string(static_cast<int32_t>(mask)); }

bool MaskHas(uint32_t mask, int item) { return ((mask >> (static_cast<unsigned>(item) % 32u)) & 1u) != 0; }
