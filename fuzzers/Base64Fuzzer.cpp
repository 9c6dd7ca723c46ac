// Feeds outside text to the Base64 decoder and checks the round trip of what it gives.
#include "common/Base64.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bytes;
    if (!Base64DecodeText(text, bytes)) return 0;
    std::vector<uint8_t> again;
    if (!Base64DecodeText(Base64EncodeText(bytes.data(), bytes.size()), again) && !bytes.empty()) __builtin_trap();
    if (!bytes.empty() && again != bytes) __builtin_trap();
    return 0;
}
