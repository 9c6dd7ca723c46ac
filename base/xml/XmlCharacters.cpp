#include "xml/XmlCharacters.h"

#include <cstring>

#include "platform/TextCodec.h"

namespace {

bool XmlCarries(wchar_t point) {
    if (point < 0x20) return point == 0x09 || point == 0x0A || point == 0x0D;
    return point != 0xFFFE && point != 0xFFFF;
}

}  // namespace

std::string XmlCarriableText(const char* text) {
    if (text == nullptr) return std::string();
    // Decoding turns each ill-formed sequence into U+FFFD; valid text encodes back byte for byte.
    const std::wstring decoded = DecodeUtf8(text, std::strlen(text));
    std::wstring kept;
    kept.reserve(decoded.size());
    for (wchar_t point : decoded)
        if (XmlCarries(point)) kept += point;
    return EncodeUtf8(kept.data(), kept.size());
}
