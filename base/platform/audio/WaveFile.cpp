/*
 * Loads a 16-bit PCM wave file of one or two channels into memory. ReadWaveFile reads the whole
 * file within a size limit and hands the bytes to ParseWave, which walks the chunks, skips unknown
 * ones and stops at the first data chunk. The format chunk must come before it, and the result is
 * written only when both are found.
 */
#include "platform/audio/WaveFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr size_t kChunkHeader = 8;
constexpr size_t kMaxFileBytes = 64u << 20;  // an alarm sound, not a recording

uint32_t Le32(const uint8_t* p) {
    // Put together byte by byte, so neither the machine's byte order nor the alignment of p
    // matters.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool ParseWave(const uint8_t* data, size_t size, WaveSamples& out) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    bool haveFormat = false;
    uint32_t rate = 0;
    uint16_t channels = 0;
    size_t at = 12;
    while (at + kChunkHeader <= size) {
        const uint8_t* chunk = data + at;
        const size_t length = Le32(chunk + 4);
        // Compared by subtraction, which cannot wrap, because the loop condition ensures that the
        // header fits.
        if (length > size - at - kChunkHeader) return false;
        const uint8_t* body = chunk + kChunkHeader;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16; a longer chunk is accepted and its rest
            // ignored.
            if (length < 16) return false;
            const uint16_t format = Le16(body);
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            const uint16_t bits = Le16(body + 14);
            if (format != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 1000 || rate > 192000) return false;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return false;
            // Cut to whole frames: 10 bytes of stereo are 5 samples, of which 4 are kept.
            const size_t count = length / sizeof(int16_t) / channels * channels;
            out.sampleRate = rate;
            out.channels = static_cast<uint8_t>(channels);
            out.samples.resize(count);
            for (size_t i = 0; i < count; ++i) out.samples[i] = static_cast<int16_t>(Le16(body + 2 * i));
            return true;
        }
        // A chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += kChunkHeader + length + (length & 1);  // chunks keep an even length
    }
    return false;
}

bool ReadWaveFile(const std::string& path, WaveSamples& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    // tellg returns -1 on failure, which must be caught before the cast makes it huge.
    if (length <= 0 || static_cast<size_t>(length) > kMaxFileBytes) return false;
    file.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), length)) return false;
    return ParseWave(bytes.data(), bytes.size(), out);
}
