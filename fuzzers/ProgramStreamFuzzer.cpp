// Feeds bytes to the program-stream reader of the vendor play libraries, as
// a device's stream arrives: the first byte chooses the piece size, the rest
// is the stream. Every payload handed out must lie inside what was fed.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "vendor/playcore/ProgramStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t piece = size_t(data[0]) + 1;
    size_t total = 0;
    auto sink = [&total](const uint8_t* payload, size_t length) {
        if (payload == nullptr && length > 0) __builtin_trap();
        total += length;
    };
    ProgramStream reader(sink, sink);
    for (size_t at = 1; at < size; at += piece) {
        // An exact-size copy of each piece, so any read past it is caught.
        std::vector<uint8_t> chunk(data + at, data + std::min(size, at + piece));
        reader.Input(chunk.data(), chunk.size());
    }
    if (total > size) __builtin_trap();
    return 0;
}
