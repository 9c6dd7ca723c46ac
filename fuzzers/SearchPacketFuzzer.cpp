// The device search packet parser on arbitrary bytes, packet after packet, as
// the search receiver walks the bytes its multicast stream gathered.
#include <cstdint>
#include <cstring>

#include "device/search/ZSearchPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        SearchPacket packet;
        size_t consumed = 0;
        if (ParseSearchPacket(data + at, size - at, packet, consumed) != SearchParse::kPacket) break;
        if (consumed < static_cast<size_t>(kSearchHeaderSize) || consumed > size - at) __builtin_trap();
        if (packet.source.size() > 32 || packet.destination.size() > 32 || packet.text1.size() > 32 ||
            packet.text2.size() > 32) {
            __builtin_trap();
        }
        if (packet.length > 0) {
            // Every payload byte lies inside the input.
            volatile uint8_t last = packet.payload[packet.length - 1];
            (void)last;
        }
        at += consumed;
    }
    return 0;
}
