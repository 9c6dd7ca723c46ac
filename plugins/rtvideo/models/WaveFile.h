#pragma once
// Reading a sound file of the installation (RIFF WAVE, 16-bit or 8-bit PCM)
// into 16-bit samples.
#include <cstdint>
#include <string>
#include <vector>

struct WaveSound {
    uint32_t sampleRate = 0;
    uint8_t channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// False with `error` when the bytes are no PCM sound this reader knows.
bool ParseWave(const std::vector<uint8_t>& bytes, WaveSound& sound, std::string& error);
// False with `error` when the file cannot be read or parsed.
bool ReadWaveFile(const std::string& path, WaveSound& sound, std::string& error);
