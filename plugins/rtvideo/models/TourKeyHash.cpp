#include "plugins/rtvideo/models/TourKeyHash.h"

#include <vector>

namespace {

uint32_t Mix(uint32_t h) { return (h << 5) + h + (h >> 27); }

}  // namespace

uint32_t TourKeyHash(const std::string& text) {
    // Two accumulators take alternate little-endian words; the loop counts the
    // length down by 4 per pair of words, so it reads past the text: those
    // bytes count as zero.
    const int64_t length = static_cast<int64_t>(text.size());
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(static_cast<size_t>(length) * 2 + 16, 0);
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    uint32_t h1 = 0x15051505u, h2 = 0x15051505u;
    int64_t n = length;
    size_t at = 0;
    while (n > 0) {
        h1 = Mix(h1) ^ word(at);
        if (n <= 2) break;
        h2 = Mix(h2) ^ word(at + 4);
        n -= 4;
        at += 8;
    }
    return h2 * 0x5D588B65u + h1;
}
