#pragma once
// The video of a container file (Matroska, AVI, MP4, MPEG-TS, FLV) read as one
// Annex B elementary stream, with each access unit's time, so a file port
// plays it like an elementary stream file at the file's own pace; beside it
// the file's sound track, when it has one FFmpeg decodes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vendor/playcore/ContainerSound.h"
#include "platform/vendor/playcore/EsDecoder.h"

struct ContainerVideo {
    std::vector<uint8_t> stream;   // Annex B access units, one after another
    std::vector<EsUnit> units;     // in decoding order
    std::vector<uint32_t> unitMs;  // each unit's time from the first, never decreasing
    uint32_t durationMs = 0;       // the file's length as the container gives it
    ContainerSound sound;          // empty when the file has no sound to play
};

// Whether the file is one of the containers above, judged by its content.
bool IsContainerFile(const std::string& path);
// Whether the name is a container's (.mkv, .avi, .mp4, .mov, .ts, .flv, any
// case): such a file that FFmpeg cannot open is damaged, not an elementary
// stream.
bool HasContainerName(const std::string& path);
// False when the file is no such container, holds no H.264 or H.265 video, or
// its video is larger than `maxBytes`. A sound track that would bring the
// whole beyond `maxBytes` is left out: the file plays without it.
bool ReadContainerVideo(const std::string& path, size_t maxBytes, ContainerVideo& out);
