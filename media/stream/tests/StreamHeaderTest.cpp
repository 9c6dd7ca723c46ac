// The stream-header and media-information parsers of the SDP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Base64.h"
#include "stream/session/StreamHeader.h"

namespace {

// `item` becomes the first of two comma-separated Base64 items, so a parser has to stop at the
// comma to return its bytes alone.
std::string DecodeHeaderSdp(const std::vector<uint8_t>& item) {
    return "v=0\r\nm=video 0 RTP/AVP 96\r\na=fmtp:96 decode-header=" + Base64EncodeText(item.data(), item.size()) +
           ",AAAAAA==\r\na=control:track1\r\n";
}

// An item is a four-byte big-endian length, then data. The copy is the smaller of the two sizes:
// 0x1000 declares 4096 bytes, but with two present the result is "ab".
TEST(StreamHeader, DecodeHeaderIsCopiedBoundedByWhatWasDecoded) {
    // The fill is non-zero, so the zero expected at out[3] after "abc" must have been written by
    // the call.
    std::vector<char> out(256, 'x');
    struct Case {
        std::vector<uint8_t> item;
        int32_t result;
        std::string bytes;
    } cases[] = {
        {{0, 0, 0, 3, 'a', 'b', 'c'}, 0, "abc"},
        {{0, 0, 0, 2, 'a', 'b', 'c'}, 0, "ab"},
        {{0, 0, 0x10, 0, 'a', 'b'}, 0, "ab"},  // declares more than it carries
        {{0, 0, 3}, ZSTREAM_ERR_GENERAL, ""},  // shorter than its length word
    };
    for (const Case& c : cases) {
        ZStreamHeaderBuffer buffer{out.data(), static_cast<int32_t>(out.size())};
        ASSERT_EQ(CopyDecodeHeader(DecodeHeaderSdp(c.item), buffer), c.result);
        if (c.result != 0) continue;
        EXPECT_EQ(std::string(out.data(), static_cast<size_t>(buffer.length)), c.bytes);
        EXPECT_EQ(out[static_cast<size_t>(buffer.length)], 0);
    }
    ZStreamHeaderBuffer none{out.data(), 256};
    EXPECT_EQ(CopyDecodeHeader("v=0\r\n", none), ZSTREAM_ERR_GENERAL);
    std::string sdp = DecodeHeaderSdp({0, 0, 0, 1, 'z'});
    // Room is judged by the SDP's length, not the decoded size: one byte, 'z', would fit here, yet
    // the call is refused.
    ZStreamHeaderBuffer tooSmall{out.data(), static_cast<int32_t>(sdp.size())};
    EXPECT_EQ(CopyDecodeHeader(sdp, tooSmall), ZSTREAM_ERR_TABLE_OR_BUFFER);
}

TEST(StreamHeader, SdpHeaderNeedsRoomForItsTerminatingZero) {
    std::string sdp = "v=0\r\ns=x\r\n";
    // The SDP has 10 characters, so 10 bytes are refused and 11 suffice; the reported length stays
    // 10, without the zero.
    std::vector<char> out(sdp.size() + 1);
    ZStreamHeaderBuffer exact{out.data(), static_cast<int32_t>(sdp.size())};
    EXPECT_EQ(CopySdpHeader(sdp, exact), ZSTREAM_ERR_TABLE_OR_BUFFER);
    ZStreamHeaderBuffer enough{out.data(), static_cast<int32_t>(out.size())};
    ASSERT_EQ(CopySdpHeader(sdp, enough), 0);
    EXPECT_EQ(enough.length, static_cast<int32_t>(sdp.size()));
    // Reads up to the first zero, so this checks the terminator as well as the text.
    EXPECT_EQ(std::string(out.data()), sdp);
}

TEST(StreamHeader, PictureSizeComesFromTheFirstSequenceParameterSet) {
    // x264 baseline 1920x1080: 1088 coded lines cropped by 8.
    ZStreamMediaInfo info{};
    ASSERT_TRUE(PictureSizeFromSprop("Z0LAKNkAeAIn5cBEAAADAAQAAAMAyDxgySA=,aMuDyyA=", info));
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.height, 1080);
    ZStreamMediaInfo none{};
    // The second item of the list above, on its own, gives no size.
    EXPECT_FALSE(PictureSizeFromSprop("aMuDyyA=", none));
    EXPECT_FALSE(PictureSizeFromSprop("", none));
}

}  // namespace
