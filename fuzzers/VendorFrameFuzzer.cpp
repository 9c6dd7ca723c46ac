// Feeds outside bytes to the vendor frame conversion of the network streams.
// Input: one byte choosing the kind (4, 6 or 7), then incoming frames, each
// preceded by its length in two little-endian bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "device/VendorFrameConverter.h"
#include "stream/ZFrameHeader.h"

namespace {

void CheckOutput(const uint8_t* frame, int length, void*) {
    ZFrameHeader header;
    if (length < static_cast<int>(sizeof header)) __builtin_trap();
    std::memcpy(&header, frame, sizeof header);
    if (header.frameType != kZFrameTypeEndOfStream && header.payloadLength + sizeof header != size_t(length))
        __builtin_trap();
    volatile uint8_t last = frame[length - 1];  // the whole frame must be readable
    (void)last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VendorFrameConverter converter;  // keeps its buffers between inputs
    if (size < 1) return 0;
    const int kinds[] = {4, 6, 7};
    converter.Begin(kinds[data[0] % 3]);
    size_t offset = 1;
    while (offset + 2 <= size) {
        size_t length = size_t(data[offset]) | size_t(data[offset + 1]) << 8;
        offset += 2;
        if (length > size - offset) length = size - offset;
        converter.Convert(data + offset, length, &CheckOutput, nullptr);
        offset += length;
    }
    return 0;
}
