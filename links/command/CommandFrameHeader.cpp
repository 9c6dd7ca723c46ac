/*
 * Turns the four header words into 16 bytes and back by shifting, so the result does not depend on
 * the machine's byte order.
 */
#include "command/CommandFrameHeader.h"

namespace {
void PutWord(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

uint32_t GetWord(const uint8_t* in) {
    // Each byte is widened first: 0x80 or more shifted by 24 would overflow a signed int.
    return static_cast<uint32_t>(in[0]) << 24 | static_cast<uint32_t>(in[1]) << 16 | static_cast<uint32_t>(in[2]) << 8 |
           static_cast<uint32_t>(in[3]);
}
}  // namespace

void EncodeCommandFrameHeader(uint8_t* out, uint32_t sequence, uint32_t length) {
    PutWord(out, kCommandFrameMagic);
    PutWord(out + 4, sequence);
    PutWord(out + 8, length);
    PutWord(out + 12, 0);
}

CommandFrameHeader DecodeCommandFrameHeader(const uint8_t* in) {
    // The words come back as read; magic and length are not checked here.
    return {GetWord(in), GetWord(in + 4), GetWord(in + 8), GetWord(in + 12)};
}
