#include "G711.h"

int16_t AlawToLinear(uint8_t code) {
    // Even bits are inverted on the line; then sign, 3-bit segment, 4-bit step.
    code ^= 0x55;
    int step = code & 0x0F;
    int segment = (code >> 4) & 0x07;
    int magnitude = segment == 0 ? (2 * step + 1) << 3 : (2 * step + 1 + 32) << (segment + 2);
    return static_cast<int16_t>((code & 0x80) ? magnitude : -magnitude);
}

int16_t UlawToLinear(uint8_t code) {
    // All bits are inverted on the line; the bias of 132 keeps segments aligned.
    constexpr int kBias = 0x84;
    code = static_cast<uint8_t>(~code);
    int magnitude = (((code & 0x0F) << 3) + kBias) << ((code >> 4) & 0x07);
    return static_cast<int16_t>((code & 0x80) ? kBias - magnitude : magnitude - kBias);
}

void DecodeG711(int formatCode, const uint8_t* codes, size_t count, int16_t* out) {
    for (size_t i = 0; i < count; ++i) out[i] = formatCode == 2 ? UlawToLinear(codes[i]) : AlawToLinear(codes[i]);
}
