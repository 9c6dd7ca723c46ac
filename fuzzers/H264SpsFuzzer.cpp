// Feeds outside bytes to the H.264 parameter-set size parser.
#include "codec/H264Sps.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = 0;
    int height = 0;
    int length = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    if (ParseH264SpsSize(data, length, &width, &height) == 1 && (width <= 0 || height <= 0)) __builtin_trap();
    return 0;
}
