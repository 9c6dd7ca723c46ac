#pragma once
// A tour header or entry as it travels between the tour dialogs, the tour
// file and the live view's play path. Held only in memory.
#include <cstdint>

constexpr uint8_t kTourEntryVideo = 0;
constexpr uint8_t kTourHeaderType = 32;
constexpr int kTourCount = 4;
constexpr uint16_t kTourDefaultDwell = 10;
constexpr uint16_t kTourMinimumDwell = 5;

// Packed: read its fields by value (a reference to `time` would be misaligned).
#pragma pack(push, 1)
struct TourNodeRecord {
    uint32_t nodeID = 0;  // key of an entry, 0 in a header
    uint8_t type = 0;     // kTourEntryVideo or kTourHeaderType
    uint8_t online = 0;   // never stored in the file
    uint8_t typeAttr = 0;
    uint16_t time = 0;  // dwell time in seconds
    char typeID[32] = {};
    char domainID[32] = {};
    char name[64] = {};
    uint8_t netProtocol = 0;
    uint8_t streamLevel = 0;
    char domainPath[96] = {};
};
#pragma pack(pop)
static_assert(sizeof(TourNodeRecord) == 235, "TourNodeRecord layout");

// A typed dwell time below the least becomes the least.
inline uint16_t ClampTourDwell(int seconds) {
    if (seconds < kTourMinimumDwell) return kTourMinimumDwell;
    return static_cast<uint16_t>(seconds > 0xFFFF ? 0xFFFF : seconds);
}
