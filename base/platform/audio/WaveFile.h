#pragma once
// Reads a RIFF wave file of 16-bit PCM samples (mono or stereo), the form of
// the alarm sounds. Every chunk size is checked against the file's length, so
// a cut or forged file is refused rather than read past its end.
#include <cstdint>
#include <string>
#include <vector>

struct WaveSamples {
    uint32_t sampleRate = 0;
    uint8_t channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// False (and `out` untouched) when the bytes are not such a file.
bool ParseWave(const uint8_t* data, size_t size, WaveSamples& out);
// The file at `path`; false when it cannot be read or is not such a file.
bool ReadWaveFile(const std::string& path, WaveSamples& out);
