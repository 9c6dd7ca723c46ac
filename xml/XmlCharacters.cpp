#include "xml/XmlCharacters.h"

#include <cstring>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at `p` (0 if it is not one) and its code
// point; overlong forms, surrogates and values past U+10FFFF are not valid.
size_t DecodeOne(const unsigned char* p, const unsigned char* end, unsigned& point) {
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (static_cast<size_t>(end - p) < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(p[i])) return 0;
        point = (point << 6) | (p[i] & 0x3F);
    }
    return length;
}

bool XmlCarries(unsigned point) {
    if (point < 0x20) return point == 0x09 || point == 0x0A || point == 0x0D;
    return point != 0xFFFE && point != 0xFFFF;
}

}  // namespace

std::string XmlCarriableText(const char* text) {
    if (text == nullptr) return std::string();
    const size_t size = std::strlen(text);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + size;
    std::string out;
    out.reserve(size);
    while (p < end) {
        unsigned point = 0;
        const size_t length = DecodeOne(p, end, point);
        if (length == 0) {
            // One replacement for the lead byte and the continuation bytes
            // that belong to no valid sequence after it.
            out += kReplacement;
            ++p;
            while (p < end && IsContinuation(*p)) ++p;
            continue;
        }
        if (XmlCarries(point)) out.append(reinterpret_cast<const char*>(p), length);
        p += length;
    }
    return out;
}
