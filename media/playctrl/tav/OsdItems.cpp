/*
 * Keeps the display items that HBMS headers describe as text ready to draw. Update works on a
 * private copy of the slots, either refilling it from the header or moving its clocks on, then
 * stores it whole under the mutex, so Snapshot sees the old set or the new one, never a
 * half-filled one. Clocks keep a base second and a base tick, which lets them run on across
 * headers that carry no items.
 */
#include "playctrl/tav/OsdItems.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/Clock.h"
#include "playctrl/tav/FrameExtension.h"

namespace {
constexpr size_t kItemsStart = 20;

void SetClockText(OsdItem& item, int64_t seconds) {
    FormatClock(seconds, item.text);
    uint32_t show = item.lengthWord & 1;
    // Nineteen characters with the flag set give 19 * 2 + 1 = 39; an empty text makes Shown()
    // false.
    item.lengthWord = uint32_t(std::strlen(item.text)) << 1 | show;
}
}  // namespace

void FormatClock(int64_t seconds, char (&text)[kOsdTextBytes]) {
    std::time_t when = std::time_t(seconds);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        text[0] = '\0';
        return;
    }
    std::snprintf(text, kOsdTextBytes, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void OsdItems::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots = OsdSlots{};
}

void OsdItems::AdvanceClocks(OsdSlots& slots) const {
    uint32_t now = m_clock.TickMs();
    for (OsdItem& item : slots) {
        if (item.tag != kOsdTagTime || !item.Shown()) continue;
        // Counting from the unchanged base keeps the dropped milliseconds from adding up: 2500 ms
        // after it gives base + 2.
        int64_t t = int64_t(item.baseSeconds) + TickDiff(now, item.baseTick) / 1000;
        SetClockText(item, t);
    }
}

bool OsdItems::Update(const uint8_t* payload, size_t payloadLength, bool keyFrame) {
    if (payloadLength < kItemsStart) return false;
    size_t headerLength = ExtensionWord(payload + 4) & 0x1FF;
    if (headerLength > payloadLength) return false;

    OsdSlots slots;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        slots = m_slots;
    }
    if (headerLength <= kItemsStart) {
        AdvanceClocks(slots);
    } else {
        slots = OsdSlots{};
        int64_t deviceSeconds = int64_t(ExtensionWord(payload + 12));
        uint32_t now = m_clock.TickMs();
        size_t filled = 0;
        size_t position = kItemsStart;
        while (position + 4 <= headerLength && filled < kOsdSlots) {
            uint32_t word = ExtensionWord(payload + position);
            size_t length = word & 0x1FF;
            // A length below 4 would not cover this word itself, and zero would keep the loop on
            // the same item forever.
            if (length < 4 || position + length > headerLength) break;
            uint32_t type = (word >> 9) & 0xF;
            uint32_t show = (word >> 13) & 1;
            // Positions are 7-bit counts of 16, so 1 means 16 and the largest is 127 * 16 = 2032.
            uint16_t x = uint16_t(((word >> 18) & 0x7F) * 16);
            uint16_t y = uint16_t(((word >> 25) & 0x7F) * 16);
            if (type == 1 && length == 4) {
                OsdItem& item = slots[filled++];
                item.tag = kOsdTagTime;
                // A device time of 1000000000 becomes 999971200 in UTC, which FormatClock then
                // shows in this machine's time zone.
                item.baseSeconds = int32_t(deviceSeconds - kDeviceClockOffset);
                item.baseTick = now;
                item.x = x;
                item.y = y;
                item.lengthWord = show;
                SetClockText(item, item.baseSeconds);
            } else if (type == 0 && length >= 5 && keyFrame) {
                OsdItem& item = slots[filled++];
                item.tag = kOsdTagText;
                item.x = x;
                item.y = y;
                // The text ends at its NUL or at the item's end, whichever comes first.
                const char* text = reinterpret_cast<const char*>(payload + position + 4);
                size_t room = length - 4;
                size_t copied = 0;
                while (copied < room && copied < kOsdTextBytes - 1 && text[copied] != '\0') ++copied;
                std::memcpy(item.text, text, copied);
                item.text[copied] = '\0';
                item.lengthWord = uint32_t(copied) << 1 | show;
            }
            // Items of other types are passed over by their length without using up a slot.
            position += length;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots = slots;
    return true;
}

OsdSlots OsdItems::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots;
}
