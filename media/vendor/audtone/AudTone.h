#pragma once
// libaudtone: decodes the streams' G.711 audio and plays it on the machine's
// sound output. One instance per format; used by one thread at a time.
// Closing an instance keeps its sound stream for the next instance of the
// same rate and channels opened on the same thread, so reopening for another
// block length goes on playing without a gap; the stream ends with the thread.
// A kept stream whose sound server has gone is replaced by a new stream.
#include <cstdint>

#include "common/ZevoExport.h"

// The format an instance decodes, compared byte for byte by its users.
#pragma pack(push, 1)
struct AudioCodecFormat {
    int32_t formatCode;  // 1 G.711 A-law, 2 G.711 µ-law
    uint16_t channels;
    int32_t sampleRate;
    int32_t bitsPerSample;
    int32_t blockLength;
};
#pragma pack(pop)
static_assert(sizeof(AudioCodecFormat) == 18, "the audio format is 18 bytes");

constexpr int32_t kAudioFormatAlaw = 1;
constexpr int32_t kAudioFormatUlaw = 2;

using AudioCodecHandle = void*;

extern "C" {
// An instance for the format, or null when the format cannot be decoded.
ZEVO_EXPORT AudioCodecHandle AudioCodecOpen(const AudioCodecFormat* format);
// Decodes the block and plays it: the number of samples played, -1 when there
// is no sound output, -100 for a missing handle or block.
ZEVO_EXPORT int32_t AudioCodecDecode(AudioCodecHandle handle, const uint8_t* block, int32_t length);
ZEVO_EXPORT void AudioCodecClose(AudioCodecHandle handle);
}
