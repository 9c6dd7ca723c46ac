/*
 * Converts text between UTF-8 bytes and wide strings, and finds where UTF-8 may be cut. DecodeUtf8
 * and Utf8SafePrefix both step through the bytes with DecodeOne, which needs at least one byte
 * left and reports at least one consumed, so their loops move on even over malformed input.
 * EncodeUtf8 goes the other way and cleans each code point before AppendUtf8, which does no checks
 * of its own.
 */
#include "platform/TextCodec.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of a well-formed sequence starting at text[0], or 0 when the bytes
// do not start one; `consumed` then holds the maximal ill-formed subpart.
size_t DecodeOne(const unsigned char* p, size_t left, char32_t& out, size_t& consumed) {
    unsigned char b0 = p[0];
    if (b0 < 0x80) {
        out = b0;
        consumed = 1;
        return 1;
    }
    size_t need;
    char32_t cp;
    // Narrowed below for four lead bytes: E0 and F0 would otherwise admit overlong forms, ED
    // surrogates, and F4 values above 10FFFF (F4 90 80 80 would give 110000).
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        consumed = 1;
        return 0;
    }
    size_t i = 1;
    for (; i <= need; ++i) {
        if (i >= left) break;
        unsigned char b = p[i];
        unsigned char min = (i == 1) ? lo : 0x80;
        unsigned char max = (i == 1) ? hi : 0xBF;
        if (b < min || b > max) break;
        // E2 82 AC builds up as 0x02, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (i <= need) {
        // The byte that broke the sequence is not consumed, as it may start the next one: E2 82 41
        // consumes 2, and 41 is then decoded as "A".
        consumed = i;
        return 0;
    }
    out = cp;
    consumed = need + 1;
    return consumed;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::wstring DecodeUtf8(const char* text, size_t length) {
    std::wstring out;
    // Enough for any input, since each wide character uses up at least one byte.
    out.reserve(length);
    auto p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        char32_t cp = 0;
        size_t consumed = 0;
        if (DecodeOne(p + i, length - i, cp, consumed) == 0) cp = kReplacement;
        out += static_cast<wchar_t>(cp);
        i += consumed;
    }
    return out;
}

std::string EncodeUtf8(const wchar_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        auto cp = static_cast<char32_t>(text[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length) {
            auto low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Surrogates still here had no partner.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
        AppendUtf8(out, cp);
    }
    return out;
}

size_t Utf8SafePrefix(const char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    auto p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < limit) {
        char32_t cp = 0;
        size_t consumed = 0;
        // Gets the bytes beyond the limit too, so that a sequence crossing it is seen whole. For
        // "a" and a three-byte character with limit 3, the second step would end at 4, and the
        // result is 1.
        DecodeOne(p + i, length - i, cp, consumed);
        if (i + consumed > limit) break;
        i += consumed;
    }
    return i;
}
