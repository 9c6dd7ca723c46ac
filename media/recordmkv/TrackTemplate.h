#pragma once
// The values a Matroska track entry is written with.
#include <cstdint>
#include <string>
#include <vector>

struct TrackTemplate {
    uint32_t trackNumber = 0;
    uint32_t trackUid = 0;
    uint32_t trackType = 0;  // 1 video, 2 audio
    uint8_t flagDefault = 1;
    uint8_t flagEnabled = 1;
    uint8_t flagForced = 0;
    uint8_t lacing = 1;
    std::string name;
    std::string language = "eng";
    std::string codecId;
    std::string codecName;  // kept for the log, never written
    std::vector<uint8_t> codecPrivate;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    float samplingFrequency = 8000.0f;
    float outputSamplingFrequency = 8000.0f;
    int32_t channels = 1;
    int32_t bitDepth = 0;
    int32_t compressionAlgorithm = 3;  // header stripping
    uint8_t compressionSetting = 0;    // the one stripped byte
};

// The largest codec private record a track takes.
constexpr size_t kMaxCodecPrivateBytes = 256;

// The EBML header's values.
struct EbmlHeadParam {
    uint32_t version;
    uint32_t readVersion;
    uint32_t maxIdLength;
    uint32_t maxSizeLength;
    std::string docType;
    uint32_t docTypeVersion;
    uint32_t docTypeReadVersion;
};
