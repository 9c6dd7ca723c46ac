/*
 * Locates the A-law audio inside MSV2 payloads. SplitHbnPayload checks the marker, takes the
 * format from the first acceptable header and lists the offsets of the whole sub-frames. Words are
 * read and written byte by byte, so alignment and host byte order do not matter.
 */
#include "talk/zevotalk/HbnSubFrames.h"

#include <cstring>

namespace {

uint32_t LittleWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

void PutLittleWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool IsMsv2(const uint8_t* at) { return std::memcmp(at, "MSV2", 4) == 0; }

}  // namespace

bool SplitHbnPayload(const uint8_t* payload, size_t length, HbnFormat& format, std::vector<size_t>& audio) {
    if (payload == nullptr || length < 4 || !IsMsv2(payload)) return false;
    if (!format.kept) {
        if (length < kHbnHeaderBytes) return false;
        // Filled apart, so a refused header leaves format untouched.
        HbnFormat candidate;
        std::memcpy(candidate.header, payload, kHbnHeaderBytes);
        // For example, 0x2000 >> 9 is 16, which gives 16000 Hz.
        uint32_t rateKhz = (LittleWord(candidate.header + 8) >> 9) & 0x7F;
        if (rateKhz != 8 && rateKhz != 16) return false;
        // The kept header's chunk length (bits 9-27 of its second word) becomes 320.
        uint32_t second = LittleWord(candidate.header + 4);
        second = (second & ~(0x7FFFFu << 9)) | (static_cast<uint32_t>(kHbnAudioBytes) << 9);
        PutLittleWord(candidate.header + 4, second);
        candidate.sampleRate = rateKhz * 1000;
        candidate.chunkBytes = kHbnAudioBytes;
        candidate.kept = true;
        format = candidate;
    }
    // A 700-byte payload gives 20 and 360; its last 20 bytes are ignored.
    for (size_t at = 0; at + kHbnSubFrameBytes <= length; at += kHbnSubFrameBytes)
        audio.push_back(at + kHbnHeaderBytes);
    return true;
}
