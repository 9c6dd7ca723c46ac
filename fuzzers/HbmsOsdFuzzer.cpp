// Feeds a frame payload to the HBMS display-item reader and the extension
// stripper, as the maker's adapter does with every frame of a device stream.
// Input: one byte of flags (bit 0 key frame) and the payload.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "playctrl/tav/FrameExtension.h"
#include "playctrl/tav/OsdItems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool keyFrame = (data[0] & 1) != 0;
    // An exact-size copy, so any read past the payload is caught.
    std::vector<uint8_t> frame(32 + size - 1);
    uint32_t payloadLength = uint32_t(size - 1);
    std::memcpy(frame.data() + 28, &payloadLength, 4);
    if (payloadLength > 0) std::memcpy(frame.data() + 32, data + 1, payloadLength);

    static SimulatedClock clock(1000);
    static OsdItems items(clock);
    const uint8_t* payload = frame.data() + 32;
    PayloadTag(payload, payloadLength);
    items.Update(payload, payloadLength, keyFrame);
    clock.Advance(1500);
    items.Update(payload, payloadLength, keyFrame);
    for (const OsdItem& item : items.Snapshot()) {
        if (item.TextLength() >= kOsdTextBytes) __builtin_trap();
    }
    std::vector<uint8_t> out;
    StripExtension(frame.data(), payloadLength, 2048, out);
    return 0;
}
