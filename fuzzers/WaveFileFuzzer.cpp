// Feeds outside bytes to the sound-file reader: it either refuses them or
// gives whole frames of samples, never more than the bytes hold.
#include "plugins/rtvideo/models/WaveFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    WaveSound sound;
    std::string error;
    if (!ParseWave(bytes, sound, error)) return 0;
    if (sound.channels == 0 || sound.samples.size() % sound.channels != 0) __builtin_trap();
    if (sound.samples.size() > size) __builtin_trap();
    return 0;
}
