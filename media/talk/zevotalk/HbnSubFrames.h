#pragma once
// The "MSV2" sub-frames of ZevoPlayCtrlHBN devices: back to back in a talk
// frame's payload, each a 20-byte header beginning "MSV2" and 320 bytes of
// A-law. The first header seen is kept: its third word's bits 9-15 give the
// sample rate in kHz. Device input: rates other than 8 and 16 kHz are refused
// before playback opens with them.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kHbnSubFrameBytes = 340;
constexpr size_t kHbnHeaderBytes = 20;
constexpr size_t kHbnAudioBytes = 320;

struct HbnFormat {
    bool kept = false;
    uint8_t header[kHbnHeaderBytes] = {};
    uint32_t sampleRate = 0;  // Hz
    uint32_t chunkBytes = 0;  // A-law bytes per chunk (320)
};

// Appends the offsets of the whole sub-frames' audio within `payload` to
// `audio`; keeps the first header in `format`. False (nothing appended) when
// the payload is not MSV2 or names a rate playback cannot take.
bool SplitHbnPayload(const uint8_t* payload, size_t length, HbnFormat& format, std::vector<size_t>& audio);
