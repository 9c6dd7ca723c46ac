// Frame cutting: whole, split, joined and noisy streams as tables of cases.
#include "plugins/tvwall/keyboard/MatrixFrameDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// Makes one Feed call for each read on the same decoder, so bytes held after one read meet the
// next. Only the codes are collected, in the order the frames came out.
std::vector<std::string> FeedAll(CMatrixFrameDecoder& decoder, const std::vector<Bytes>& reads) {
    std::vector<std::string> codes;
    for (const Bytes& read : reads) {
        decoder.Feed(read.data(), read.size(), [&](const MatrixFrame& frame) { codes.push_back(frame.code); });
    }
    return codes;
}
}  // namespace

// Checks the bytes still held as well as the codes, since a decoder could cut the right frames and
// yet keep noise or lose a started frame. In 11 CC DD 05 A1 the 11 is dropped and four bytes stay,
// one short of the announced five.
TEST(MatrixFrameDecoderTest, CutsFramesOutOfTheStream) {
    struct Case {
        const char* name;
        std::vector<Bytes> reads;
        std::vector<std::string> codes;
        size_t heldAfter;
    };
    const Case cases[] = {
        {"one frame", {{0xCC, 0xDD, 0x05, 0xA1, 0x00}}, {"A100"}, 0},
        {"two in one read, in order",
         {{0xCC, 0xDD, 0x05, 0xC2, 0x00, 0xCC, 0xDD, 0x05, 0xA9, 0x01}},
         {"C200", "A901"},
         0},
        {"split over three reads", {{0xCC}, {0xDD, 0x05}, {0xD1, 0x01}}, {"D101"}, 0},
        {"noise before and between",
         {{0x00, 0x13, 0xCC, 0x55, 0xCC, 0xDD, 0x05, 0xE3, 0x00, 0x42, 0xDD, 0xCC, 0xDD, 0x05, 0xE3, 0x00}},
         {"E300", "E300"},
         0},
        {"a length below 4 steps over the start", {{0xCC, 0xDD, 0x03, 0xCC, 0xDD, 0x05, 0xC4, 0x00}}, {"C400"}, 0},
        {"a length of 0", {{0xCC, 0xDD, 0x00, 0x05, 0xC4, 0x00}}, {}, 0},
        {"the joystick frame", {{0xCC, 0xDD, 0x06, 0x80, 0x00, 0xFF}}, {"DFFF"}, 0},
        {"a code the table may not hold", {{0xCC, 0xDD, 0x07, 0x12, 0xAB, 0x00, 0xEF}}, {"12AB00EF"}, 0},
        {"an incomplete frame waits", {{0x11, 0xCC, 0xDD, 0x05, 0xA1}}, {}, 4},
        {"a start byte at the end waits", {{0xCC, 0xDD, 0x05, 0xA1, 0x00, 0x77, 0xCC}}, {"A100"}, 1},
        {"a false start with a long length does not hide the frames after it",
         {{0xCC, 0xDD, 0x40, 0xCC, 0xDD, 0x05, 0xA2, 0x00}},
         {"A200"},
         0},
    };
    for (const Case& c : cases) {
        // A fresh decoder for each case, so a tail held by one cannot complete a frame in the
        // next.
        CMatrixFrameDecoder decoder;
        EXPECT_EQ(FeedAll(decoder, c.reads), c.codes) << c.name;
        EXPECT_EQ(decoder.Held(), c.heldAfter) << c.name;
    }
}

// Cuts a five-byte key frame and a six-byte joystick frame at all 12 places, from 0 to 11. The
// outer cuts make one of the two calls empty, which Feed must ignore; a cut at 5 falls exactly
// between the frames.
TEST(MatrixFrameDecoderTest, EverySplitOfAFramePairDecodesOnce) {
    const Bytes stream = {0xCC, 0xDD, 0x05, 0xC1, 0x00, 0xCC, 0xDD, 0x06, 0x01, 0x80, 0xFF};
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        CMatrixFrameDecoder decoder;
        std::vector<MatrixFrame> frames;
        const auto collect = [&](const MatrixFrame& frame) { frames.push_back(frame); };
        decoder.Feed(stream.data(), cut, collect);
        decoder.Feed(stream.data() + cut, stream.size() - cut, collect);
        // Must be an ASSERT: the lines below index both frames.
        ASSERT_EQ(frames.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(frames[0].code, "C100");
        EXPECT_TRUE(frames[1].joystick);
        EXPECT_EQ(Bytes(frames[1].axes, frames[1].axes + 3), (Bytes{0x01, 0x80, 0xFF}));
    }
}

// Feeds 3015 bytes over three rounds, more than the capacity of 2048, to show that the limit
// applies to bytes held at one time and not to the total.
TEST(MatrixFrameDecoderTest, NoiseIsNotHeldUntilTheBufferOverflows) {
    CMatrixFrameDecoder decoder;
    const Bytes noise(3000, 0x5A);
    const Bytes frame = {0xCC, 0xDD, 0x05, 0xB1, 0x00};
    std::vector<std::string> codes;
    const auto collect = [&](const MatrixFrame& decoded) { codes.push_back(decoded.code); };
    for (int round = 0; round < 3; ++round) {
        decoder.Feed(noise.data(), 1000, collect);
        // No 0x5A can begin a frame, so the same call that took the noise in must also drop it.
        EXPECT_EQ(decoder.Held(), 0u);
        // Half a frame, then more noise-free bytes: nothing may be cut away.
        decoder.Feed(frame.data(), 2, collect);
        // The first call left CC DD waiting without a length byte; these three bytes supply the
        // length and the code.
        decoder.Feed(frame.data() + 2, 3, collect);
    }
    EXPECT_EQ(codes, std::vector<std::string>(3, "B100"));
}
