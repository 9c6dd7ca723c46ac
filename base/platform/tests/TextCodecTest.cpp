/*
 * Checks that cutting UTF-8 text at a byte limit keeps characters whole, and that wide text
 * survives encoding and decoding.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TextCodec, SafePrefixNeverEndsInsideACharacter) {
    const char* text =
        "a\xE5\xAE\x8B"
        "b\xF0\x9F\x8E\xA5";  // a 宋 b 🎥
    size_t length = std::strlen(text);
    // The characters start at bytes 0, 1, 4 and 5 of 9. A limit of 3 falls inside the second one
    // and backs up to 1; a limit of 8 backs up to 5.
    struct Case {
        size_t limit;
        size_t expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5}, {6, 5}, {8, 5}, {9, 9}, {50, 9}};
    for (const Case& c : cases) EXPECT_EQ(Utf8SafePrefix(text, length, c.limit), c.expected) << c.limit;
    // Malformed bytes are kept as they are: only whole characters are protected.
    EXPECT_EQ(Utf8SafePrefix("\xFF\xFF\xFF", 3, 2), 2u);
}

TEST(TextCodec, RoundTripOfEveryScalarValueBand) {
    std::wstring all;
    // Both ends of each encoded length, from one to four bytes, stepping around the surrogates
    // D800 to DFFF.
    for (wchar_t c : {0x1, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF}) all += c;
    std::string utf8 = EncodeUtf8(all.data(), all.size());
    EXPECT_EQ(DecodeUtf8(utf8.data(), utf8.size()), all);
    // One past the last code point becomes the replacement character U+FFFD.
    std::wstring beyond = {wchar_t(0x110000)};
    EXPECT_EQ(EncodeUtf8(beyond.data(), beyond.size()), "\xEF\xBF\xBD");
}
