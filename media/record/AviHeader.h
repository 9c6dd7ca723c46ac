#pragma once
// The 326-byte header of the AVI files the AVI writer makes: RIFF, hdrl with
// avih, one H.264 video stream list and, once sound came, one G.711 audio
// stream list (before that a JUNK chunk of the same size), then the head of
// the movi list. Written first with the sizes unknown and again at the end
// with the final values.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kAviHeaderBytes = 326;
constexpr size_t kAviAudioListBytes = 102;  // the audio stream list, or the JUNK in its place
constexpr uint32_t kAviUnknownSize = 0xFFFFFFFF;

struct AviHeaderValues {
    uint32_t microsecondsPerFrame = 40000;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t totalChunks = 0;  // both streams
    uint32_t videoChunks = 0;
    uint32_t audioChunks = 0;
    uint16_t audioFormatTag = 0;  // 6 A-law, 7 µ-law, 0 no sound (and no sound stream)
    uint64_t indexPosition = 0;   // 0 while unknown
    uint64_t fileSize = 0;        // 0 while unknown
};

std::vector<uint8_t> AviHeaderBytes(const AviHeaderValues& values);
