#pragma once
// The on-screen display items that HBMS headers carry: up to ten clocks and
// texts at given positions. The feeding thread updates them from each header;
// the drawing thread reads a consistent copy.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

class IClock;

constexpr uint32_t kOsdTagTime = 0x454D4954;  // "TIME" as a little-endian word
constexpr uint32_t kOsdTagText = 0x54584554;  // "TEXT"
constexpr size_t kOsdSlots = 10;
constexpr size_t kOsdTextBytes = 64;

struct OsdItem {
    uint32_t tag = 0;  // kOsdTag*, 0 = empty slot
    int32_t baseSeconds = 0;
    uint32_t baseTick = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint32_t lengthWord = 0;  // text length << 1 | show flag
    char text[kOsdTextBytes] = {};

    bool Shown() const { return tag != 0 && (lengthWord & 1) != 0 && (lengthWord >> 1) != 0; }
    size_t TextLength() const { return lengthWord >> 1; }
};

using OsdSlots = std::array<OsdItem, kOsdSlots>;

// The device clock is eight hours ahead of UTC.
constexpr int32_t kDeviceClockOffset = 28800;

class OsdItems {
public:
    explicit OsdItems(IClock& clock) : m_clock(clock) {}

    void Clear();
    // Reads the items of an HBMS header at the start of `payload`. Only the
    // bytes inside both the header length and the payload are read; an item
    // that reaches beyond them ends the walk. Returns false when the header
    // itself does not fit the payload (nothing changes then).
    bool Update(const uint8_t* payload, size_t payloadLength, bool keyFrame);
    OsdSlots Snapshot() const;

private:
    void AdvanceClocks(OsdSlots& slots) const;
    IClock& m_clock;
    mutable std::mutex m_mutex;
    OsdSlots m_slots{};
};

// "%04d-%02d-%02d %02d:%02d:%02d" of the local time of `seconds`.
void FormatClock(int64_t seconds, char (&text)[kOsdTextBytes]);
