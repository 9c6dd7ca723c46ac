// Feeds frame sequences to a play engine channel: the frame header checks,
// the size and number rules, the decoder and the sound path. Input: frames,
// each a 16-bit little-endian length and that many bytes (a ZFrameHeader and
// its payload, or anything else).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "playsdk/CPlayerChannel.h"

namespace {

CPlayerChannel* Channel() {
    static CPlayerChannel* channel = [] {
        // No sound server is searched or started.
        setenv("PULSE_SERVER", "unix:/nonexistent/zevo-fuzz", 1);
        auto* c = new CPlayerChannel();
        // A handle that names no window: frames are decoded, nothing is drawn.
        const uint8_t header[10] = {0, 64, 0, 64, 0, 0, 0, 0, 0, 0};
        c->PC_CreatePlayer(reinterpret_cast<HWND>(uintptr_t(1)), header, sizeof header);
        return c;
    }();
    return channel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPlayerChannel* channel = Channel();
    size_t at = 0;
    while (at + 2 <= size) {
        size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        if (length > size - at) length = size - at;
        // The frame in a buffer of its own size, so reading past it is caught.
        uint8_t* frame = static_cast<uint8_t*>(std::malloc(length ? length : 1));
        if (length) std::memcpy(frame, data + at, length);
        channel->PC_InputData(frame, static_cast<int32_t>(length));
        std::free(frame);
        at += length;
    }
    return 0;
}
