#pragma once
// One entry of a playback cache's ".cue" file: 24 bytes, little-endian, no
// file header and nothing between entries.
#include <cstddef>
#include <cstdint>

struct CacheIndexEntry {
    uint64_t time;         // frames: capture time in µs; type 15: the record's end time in s since 1970 UTC
    uint32_t type;         // frame type; 0 stream header, 15 end of the record, 255 gap
    uint32_t frameNumber;  // 0 for the stream header and vendor streams
    uint32_t offset;       // of the data in ".buf"
    uint32_t size;         // the length passed with the write
};
static_assert(sizeof(CacheIndexEntry) == 24 && offsetof(CacheIndexEntry, type) == 8 &&
                  offsetof(CacheIndexEntry, offset) == 16,
              "the cache index entry is 24 bytes");

constexpr uint32_t kCacheTypeHeader = 0;
constexpr uint32_t kCacheTypeKey = 1;
constexpr uint32_t kCacheTypeAudio = 4;
constexpr uint32_t kCacheTypeEnd = 15;
constexpr uint32_t kCacheTypeGap = 255;
