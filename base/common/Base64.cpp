/*
 * Converts between bytes and Base64 text in groups of three bytes and four characters. The pointer
 * versions allocate with malloc and set their outputs only on success; the string and vector
 * versions wrap them, copy the result and release the buffer.
 */
#include "common/Base64.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t SixBits(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    // "=" ends up here too, so padding decodes as zero bits.
    return 0;
}

}  // namespace

bool Base64Encode(const uint8_t* data, size_t count, char** text, size_t* length) {
    // Keeps count * 4 and the additions below from wrapping.
    if (count > (SIZE_MAX - 8) / 4) return false;
    auto* out = static_cast<char*>(std::malloc(count * 4 / 3 + 4 + 1));
    if (out == nullptr) return false;
    size_t o = 0;
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    size_t rest = count - i;
    // One leftover byte gives two characters and "==", two give three and "=".
    if (rest > 0) {
        uint32_t v = uint32_t{data[i]} << 16;
        if (rest == 2) v |= uint32_t{data[i + 1]} << 8;
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    out[o] = '\0';
    *text = out;
    *length = o;
    return true;
}

bool Base64Decode(const char* text, size_t length, uint8_t** bytes, size_t* size) {
    if (text == nullptr || length < 4 || length % 4 != 0) return false;
    size_t n = length / 4 * 3;
    // "Zg==" has 4 characters: 3 bytes less 2 for the padding leaves 1.
    if (text[length - 1] == '=') n -= (text[length - 2] == '=') ? 2 : 1;
    auto* out = static_cast<uint8_t*>(std::malloc(n + 4));
    if (out == nullptr) return false;
    size_t o = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t v = (SixBits(text[i]) << 18) | (SixBits(text[i + 1]) << 12) | (SixBits(text[i + 2]) << 6) |
                     SixBits(text[i + 3]);
        const uint8_t group[3] = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        // "Zg==" decodes to 0x66, 0, 0; the bound on n drops the two bytes that come from padding.
        for (uint8_t b : group)
            if (o < n) out[o++] = b;
    }
    // These four bytes are part of the allocation but not of the reported size.
    std::memset(out + n, 0, 4);
    *bytes = out;
    *size = n;
    return true;
}

void Base64Free(void* pointer) { std::free(pointer); }

std::string Base64EncodeText(const void* data, size_t count) {
    char* text = nullptr;
    size_t length = 0;
    // A failure looks the same as encoding no bytes: an empty text.
    if (!Base64Encode(static_cast<const uint8_t*>(data), count, &text, &length)) return {};
    std::string result(text, length);
    Base64Free(text);
    return result;
}

bool Base64DecodeText(const std::string& text, std::vector<uint8_t>& bytes) {
    uint8_t* data = nullptr;
    size_t size = 0;
    // On failure the caller's vector keeps its old contents.
    if (!Base64Decode(text.data(), text.size(), &data, &size)) return false;
    bytes.assign(data, data + size);
    Base64Free(data);
    return true;
}
