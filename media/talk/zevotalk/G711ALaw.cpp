#include "talk/zevotalk/G711ALaw.h"

#include <array>

#include "vendor/audtone/G711.h"

namespace {

// Codes by 14-bit sample value (sample >> 2, offset by 8192): each magnitude
// takes the code whose decoded value is nearest, ties between two codes going
// to the larger one, and both signs share the magnitudes. FFmpeg's pcm_alaw
// draws the same line, so files and devices agree bit for bit.
std::array<uint8_t, 16384> BuildTable() {
    std::array<uint8_t, 16384> table{};
    constexpr int kCenter = 8192;
    table[kCenter] = 0xD5;
    int magnitude = 1;
    for (int code = 0; code < 127; ++code) {
        int below = AlawToLinear(static_cast<uint8_t>(code ^ 0xD5));
        int above = AlawToLinear(static_cast<uint8_t>((code + 1) ^ 0xD5));
        int limit = (below + above + 4) >> 3;
        for (; magnitude < limit; ++magnitude) {
            table[kCenter - magnitude] = static_cast<uint8_t>(code ^ 0x55);
            table[kCenter + magnitude] = static_cast<uint8_t>(code ^ 0xD5);
        }
    }
    for (; magnitude < kCenter; ++magnitude) {
        table[kCenter - magnitude] = static_cast<uint8_t>(127 ^ 0x55);
        table[kCenter + magnitude] = static_cast<uint8_t>(127 ^ 0xD5);
    }
    table[0] = table[1];
    return table;
}

}  // namespace

uint8_t LinearToAlaw(int16_t sample) {
    static const std::array<uint8_t, 16384> table = BuildTable();
    return table[static_cast<size_t>((sample + 32768) >> 2)];
}

void EncodeAlaw(const int16_t* samples, size_t count, uint8_t* codes) {
    for (size_t i = 0; i < count; ++i) codes[i] = LinearToAlaw(samples[i]);
}

void DecodeAlaw(const uint8_t* codes, size_t count, int16_t* samples) { DecodeG711(1, codes, count, samples); }
