/*
 * Converts payload bytes to and from Base64 text, and writes that text with its length into a
 * request.
 */
#include "device/DevicePayload.h"

#include <algorithm>
#include <cstring>

#include "common/Base64.h"
#include "device/DeviceRequest.h"

bool EncodePayload(const void* data, int length, std::string& text) {
    text.clear();
    // No data counts as success with an empty text, so false means the encoding itself failed.
    if (!data || length <= 0) return true;
    char* encoded = nullptr;
    size_t size = 0;
    if (!Base64Encode(static_cast<const uint8_t*>(data), static_cast<size_t>(length), &encoded, &size)) return false;
    text.assign(encoded, size);
    Base64Free(encoded);
    return true;
}

bool DecodePayload(const char* text, int32_t length, std::vector<uint8_t>& bytes) {
    if (!text || length <= 0) return false;
    // The smaller count wins: a length of 12 with 8 characters present decodes 8. Base64 comes in
    // groups of four, so 6 is refused.
    size_t count = std::min(static_cast<size_t>(length), std::strlen(text));
    if (count < 4 || count % 4 != 0) return false;
    uint8_t* decoded = nullptr;
    size_t size = 0;
    if (!Base64Decode(text, count, &decoded, &size)) return false;
    bytes.assign(decoded, decoded + size);
    Base64Free(decoded);
    return true;
}

void AddPayload(DeviceRequest& request, int channel, int type, const std::string& text) {
    request.AddInt("type", type);
    request.AddInt("channel", channel);
    request.AddInt("length", static_cast<int32_t>(text.size()));
    request.Add("data", text);
}
