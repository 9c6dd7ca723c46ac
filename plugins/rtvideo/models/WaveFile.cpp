/*
 * Walks the chunks of a RIFF WAVE image in memory and turns its first data chunk into signed
 * 16-bit samples. The format chunk must come before the data chunk, since it settles how the data
 * bytes are read. Reading from disk loads the whole file first and then takes the same path. After
 * a failure the sound may already hold a channel count and rate.
 */
#include "plugins/rtvideo/models/WaveFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The top byte is widened first, since shifting it as an int could reach the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool ParseWave(const std::vector<uint8_t>& bytes, WaveSound& sound, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    uint16_t format = 0, bits = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = Le32(chunk + 4);
        const size_t body = at + 8;
        // Cannot wrap below zero: the loop condition keeps `body` within the bytes.
        const size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) break;
            format = Le16(chunk + 8);
            sound.channels = static_cast<uint8_t>(Le16(chunk + 10));
            sound.sampleRate = Le32(chunk + 12);
            bits = Le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || format != 1 || (bits != 16 && bits != 8) || sound.channels == 0 || sound.channels > 2 ||
                sound.sampleRate == 0 || sound.sampleRate > 192000) {
                error = "not 8-bit or 16-bit PCM in one or two channels";
                return false;
            }
            // A data size past the end (a cut file) plays what is there.
            const size_t length = size < available ? size : available;
            const uint8_t* data = bytes.data() + body;
            sound.samples.clear();
            if (bits == 16) {
                // An odd last byte is half a sample and is left out.
                for (size_t i = 0; i + 1 < length; i += 2)
                    sound.samples.push_back(static_cast<int16_t>(Le16(data + i)));
            } else {
                // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
                // becomes 32512.
                for (size_t i = 0; i < length; ++i)
                    sound.samples.push_back(static_cast<int16_t>((data[i] - 128) * 256));
            }
            // Keeps whole frames only: 5 stereo samples become 4.
            sound.samples.resize(sound.samples.size() - sound.samples.size() % sound.channels);
            return true;
        }
        if (size > available) break;
        // Chunks are padded to even length: a 5-byte body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    error = "no sound data";
    return false;
}

bool ReadWaveFile(const std::string& path, WaveSound& sound, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot be opened";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseWave(bytes, sound, error);
}
