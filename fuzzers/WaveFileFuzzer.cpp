// Feeds outside bytes to the wave-file reader of the alarm sounds: it either
// refuses them or gives whole frames of samples that lie inside the input.
#include "platform/audio/WaveFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveSamples wave;
    if (!ParseWave(data, size, wave)) return 0;
    if (wave.channels < 1 || wave.channels > 2 || wave.samples.size() % wave.channels != 0) __builtin_trap();
    if (wave.samples.size() * sizeof(int16_t) > size) __builtin_trap();
    return 0;
}
