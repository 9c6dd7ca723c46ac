// Cutting the devices' extension headers off frames: every length is checked
// against the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "playctrl/tav/FrameExtension.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Checks that an extension header at the start of a frame's payload is recognised and cut off, or
// refused when its stated length cannot be right. Frame() puts 32 header bytes before a payload
// and writes the payload size at offset 28; Extension() makes a payload from a four-byte tag, a
// length word and filler. The cases pass these to PayloadTag and StripExtension at the edges of
// the accepted lengths.
Bytes Frame(const Bytes& payload) {
    Bytes frame(32 + payload.size(), 0);
    uint32_t length = uint32_t(payload.size());
    std::memcpy(frame.data() + 28, &length, 4);
    std::copy(payload.begin(), payload.end(), frame.begin() + 32);
    return frame;
}

Bytes Extension(const char* tag, uint32_t word, size_t totalLength) {
    // At least 8 bytes are allocated so that both copies fit; the resize below then cuts the
    // block, so a total of 6 keeps the tag and half of the word.
    Bytes bytes(std::max<size_t>(totalLength, 8), 0xEE);
    std::memcpy(bytes.data(), tag, 4);
    std::memcpy(bytes.data() + 4, &word, 4);
    bytes.resize(totalLength);
    return bytes;
}
}  // namespace

TEST(FrameExtension, TagNeedsMoreThanTwentyBytes) {
    Bytes hbms = Extension("HBMS", 24, 21);
    EXPECT_EQ(PayloadTag(hbms.data(), 21), StreamKind::Hbms);
    EXPECT_EQ(PayloadTag(hbms.data(), 20), StreamKind::Unknown);
    Bytes msv2 = Extension("MSV2", 24, 30);
    EXPECT_EQ(PayloadTag(msv2.data(), msv2.size()), StreamKind::Msv2);
    Bytes plain(30, 0);
    EXPECT_EQ(PayloadTag(plain.data(), plain.size()), StreamKind::Unknown);
}

TEST(FrameExtension, StripsTheHeaderAndShortensThePayload) {
    Bytes payload = Extension("MSV2", 0xFFFFFE00u | 24, 24);  // high bits are not part of the length
    Bytes body = {0, 0, 0, 1, 0x65, 0x88};
    payload.insert(payload.end(), body.begin(), body.end());
    Bytes frame = Frame(payload);
    Bytes out;
    ASSERT_TRUE(StripExtension(frame.data(), payload.size(), 2048, out));
    // The payload of 24 + 6 bytes loses its extension, which leaves 32 + 6 = 38 bytes, and the
    // length at offset 28 must drop from 30 to 6.
    ASSERT_EQ(out.size(), 32 + body.size());
    uint32_t length;
    std::memcpy(&length, out.data() + 28, 4);
    EXPECT_EQ(length, body.size());
    EXPECT_EQ(Bytes(out.begin() + 32, out.end()), body);
}

TEST(FrameExtension, ExtensionsThatDoNotFitAreRefused) {
    struct Case {
        const char* what;
        uint32_t word;
        size_t payloadLength;
    } cases[] = {
        {"length beyond the payload", 100, 40},
        {"length shorter than tag and word", 4, 40},
        {"length zero", 0, 40},
        {"payload too short for the word", 8, 6},
    };
    for (const Case& c : cases) {
        Bytes payload = Extension("HBMS", c.word, c.payloadLength);
        Bytes frame = Frame(payload);
        Bytes out = {1, 2, 3};
        EXPECT_FALSE(StripExtension(frame.data(), payload.size(), 2048, out)) << c.what;
        // A refusal must leave the caller's buffer alone, which is why out starts with marker
        // bytes.
        EXPECT_EQ(out, (Bytes{1, 2, 3})) << c.what;
    }
    Bytes whole = Extension("HBMS", 24, 24);
    Bytes frame = Frame(whole);
    Bytes out;
    EXPECT_TRUE(StripExtension(frame.data(), whole.size(), 2048, out)) << "an extension filling the payload";
    EXPECT_EQ(out.size(), 32u);
}

TEST(FrameExtension, AudioBufferHoldsUpTo2016PayloadBytes) {
    for (size_t payloadLength : {size_t(2016), size_t(2017)}) {
        // The bound counts the frame before the cut: 32 + 2016 is exactly 2048, while 2017 is
        // refused although the stripped frame would take just 32 + 1997 bytes.
        Bytes payload = Extension("HBMS", 20, payloadLength);
        Bytes frame = Frame(payload);
        Bytes out;
        EXPECT_EQ(StripExtension(frame.data(), payloadLength, 2048, out), payloadLength == 2016) << payloadLength;
    }
}
