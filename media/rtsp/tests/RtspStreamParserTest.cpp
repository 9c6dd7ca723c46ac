// The RTSP connection parser: captured answers, every split of them, and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtsp/RtspStreamParser.h"

namespace rtsp {
namespace {

// What GStreamer's RTSP server sent to a DESCRIBE, with an interleaved RTP frame in front.
const std::string kDescribeAnswer =
    "RTSP/1.0 200 OK\r\n"
    "CSeq: 2\r\n"
    "Content-Type: application/sdp\r\n"
    "Content-Base: rtsp://127.0.0.1:8554/test/\r\n"
    "Server: GStreamer RTSP server\r\n"
    "Date: Mon, 14 Dec 2026 13:50:41 GMT\r\n"
    "Content-Length: 27\r\n"
    "\r\n"
    "v=0\r\n"
    "m=video 0 RTP/AVP 96\r\n";

// Builds an interleaved frame: "$", the channel, the payload size as two bytes with the high one
// first, then the payload. A payload of 300 bytes gives the size bytes 1 and 44 (1 * 256 + 44).
// The size has 16 bits, so a payload must not exceed 65535 bytes.
std::string Frame(uint8_t channel, const std::string& payload) {
    std::string frame = "$";
    frame += static_cast<char>(channel);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xFF);
    return frame + payload;
}

// One parsed result in a form that can be compared. channelOrStatus holds the channel when isFrame
// is set and the status code otherwise; data is the frame's payload or the message's body.
struct Item {
    bool isFrame;
    int channelOrStatus;
    std::string data;
    bool operator==(const Item& other) const {
        return isFrame == other.isFrame && channelOrStatus == other.channelOrStatus && data == other.data;
    }
};

// Feeds `input` in two pieces cut at `split` into a growing buffer, as a socket would.
std::vector<Item> FeedSplit(const std::string& input, size_t split, std::string* error = nullptr) {
    std::vector<Item> items;
    std::vector<uint8_t> buffer;
    // A split of 0 or of input.size() leaves one piece empty, so the parser is then also called on
    // an empty buffer or again without new bytes. A larger split would make substr throw.
    for (const std::string& piece : {input.substr(0, split), input.substr(split)}) {
        buffer.insert(buffer.end(), piece.begin(), piece.end());
        // One piece can complete several items, so parsing goes on until the parser asks for more
        // bytes or reports an error.
        while (true) {
            RtspParseResult result = ParseRtspStream(buffer.data(), buffer.size());
            // Items parsed before the error are still returned; a caller that passes no `error`
            // sees just a shorter list.
            if (result.status == RtspParseStatus::Error) {
                if (error) *error = result.error;
                return items;
            }
            if (result.status == RtspParseStatus::Frame) {
                items.push_back({true, result.frameChannel,
                                 std::string(reinterpret_cast<const char*>(result.frameData), result.frameSize)});
            } else if (result.status == RtspParseStatus::Message) {
                items.push_back({false, result.message.statusCode, result.message.body});
            }
            // The item was copied above, before these bytes go. Erasing comes before the NeedMore
            // check so that whatever the parser consumed while waiting is not parsed twice.
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(result.consumed));
            if (result.status == RtspParseStatus::NeedMore) break;
        }
    }
    return items;
}

TEST(RtspStreamParser, EverySplitGivesTheSameMessagesAndFrames) {
    // The extra "\r\n" after the 27-byte body belongs to no message. The parser has to skip it
    // before the next "$", and `expected` has no item for it.
    std::string input = Frame(0, std::string(300, 'x')) + kDescribeAnswer + "\r\n" + Frame(3, "rtcp") +
                        "RTSP/1.0 454 Session Not Found\r\nCSeq: 3\r\n\r\n";
    std::vector<Item> expected = {{true, 0, std::string(300, 'x')},
                                  {false, 200, "v=0\r\nm=video 0 RTP/AVP 96\r\n"},
                                  {true, 3, "rtcp"},
                                  {false, 454, ""}};
    // Both ends are included, so the input also arrives once in a single piece on either side of
    // an empty one.
    for (size_t split = 0; split <= input.size(); ++split) {
        ASSERT_EQ(FeedSplit(input, split), expected) << "split at " << split;
    }
}

TEST(RtspStreamParser, ReadsHeadersCaseInsensitivelyAndFoldsContinuations) {
    // Bare LF line ends, an upper-case CSEQ and a repeated header whose second value continues on
    // a line that starts with a space.
    std::string input =
        "RTSP/1.0 401 Unauthorized\nCSEQ: 7\nWWW-Authenticate: Basic realm=\"a\"\n"
        "WWW-Authenticate: Digest realm=\"b\",\n nonce=\"c\"\n\n";
    RtspParseResult result = ParseRtspStream(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    ASSERT_EQ(result.status, RtspParseStatus::Message);
    unsigned cseq = 0;
    EXPECT_TRUE(result.message.CSeq(cseq));
    EXPECT_EQ(cseq, 7u);
    EXPECT_EQ(result.message.statusCode, 401);
    EXPECT_EQ(result.message.reasonPhrase, "Unauthorized");
    // Repeated headers stay separate and in order, so a caller can choose between the Basic and
    // the Digest challenge. In the second one the line break and the space after it become a
    // single space.
    ASSERT_EQ(result.message.Headers("www-authenticate").size(), 2u);
    EXPECT_EQ(*result.message.Headers("www-authenticate")[1], "Digest realm=\"b\", nonce=\"c\"");
}

TEST(RtspStreamParser, ReadsRequestsFromTheServer) {
    // Here the version ends the start line instead of opening it, which is what tells a request
    // from a response.
    std::string input = "GET_PARAMETER rtsp://127.0.0.1/test RTSP/1.0\r\nCSeq: 9\r\n\r\n";
    RtspParseResult result = ParseRtspStream(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    ASSERT_EQ(result.status, RtspParseStatus::Message);
    EXPECT_FALSE(result.message.isResponse);
    EXPECT_EQ(result.message.method, "GET_PARAMETER");
    EXPECT_EQ(result.message.uri, "rtsp://127.0.0.1/test");
}

TEST(RtspStreamParser, RefusesMalformedAndOversizedInput) {
    RtspParseLimits limits;
    std::string manyHeaders = "RTSP/1.0 200 OK\r\n";
    // 70 short headers come to about 620 bytes, so this input is refused for their number and not
    // for their length. The case needs a default header limit below 70.
    for (int i = 0; i < 70; ++i) manyHeaders += "X-" + std::to_string(i) + ": y\r\n";
    manyHeaders += "\r\n";
    // `reason` is a part of the expected error text. The inputs with a NUL or control bytes are
    // built with an explicit length, because a plain C string would end at the NUL. The huge
    // Content-Length and the endless line must fail at once instead of waiting for more data.
    const struct {
        std::string input;
        const char* reason;
    } cases[] = {
        {"RTSP/1.0 2x0 OK\r\n\r\n", "status code"},
        {"RTSP/1.0\r\n\r\n", "status line"},
        {"HELLO\r\n\r\n", "start line"},
        {"RTSP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n", "Content-Length"},
        {"RTSP/1.0 200 OK\r\nContent-Length: 99999999\r\n\r\n", "exceeds"},
        {"RTSP/1.0 200 OK\r\n" + std::string(20000, 'a'), "longer than"},
        {manyHeaders, "headers"},
        {std::string("\x01\x02", 2), "unexpected byte"},
        {std::string("RTSP/1.0 200\0 OK\r\nCSeq: 1\r\n\r\n", 30), "NUL"},
    };
    for (const auto& entry : cases) {
        RtspParseResult result =
            ParseRtspStream(reinterpret_cast<const uint8_t*>(entry.input.data()), entry.input.size(), limits);
        EXPECT_EQ(result.status, RtspParseStatus::Error) << entry.input.substr(0, 40);
        // Status alone would pass if an input were refused by the wrong check; the text ties each
        // input to its own.
        EXPECT_NE(result.error.find(entry.reason), std::string::npos) << result.error;
    }
}

TEST(RtspStreamParser, SkipsHeaderLinesItDoesNotUnderstand) {
    // Lines without a colon, names with odd characters, NUL bytes and continuations of
    // skipped lines are left out; the headers around them stay.
    std::string input = std::string(
        "RTSP/1.0 200 OK\r\nNoColonHere\r\nBad Name: x\r\n folded onto the bad one\r\n"
        ": no name\r\nX-Nul: a\0b\r\nCseq: 4\r\nX-Odd!#$%&'*+^`|~: kept\r\n"
        "Content-Length: 2\r\n\r\nok",
        149);
    ASSERT_EQ(input.size(), 149u);
    RtspParseResult result = ParseRtspStream(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    ASSERT_EQ(result.status, RtspParseStatus::Message) << result.error;
    // Cseq, the X-Odd name and Content-Length remain. The folded line goes with "Bad Name" and is
    // not joined to an earlier header.
    ASSERT_EQ(result.message.headers.size(), 3u);
    unsigned cseq = 0;
    EXPECT_TRUE(result.message.CSeq(cseq));
    EXPECT_EQ(cseq, 4u);
    EXPECT_EQ(*result.message.Header("x-odd!#$%&'*+^`|~"), "kept");
    EXPECT_EQ(result.message.body, "ok");
    // Skipped lines count as consumed too, otherwise the next message would start in the middle of
    // this one.
    EXPECT_EQ(result.consumed, input.size());
}

TEST(RtspStreamParser, WaitsForTheWholeBodyAndFrame) {
    // Leaves out the last byte, so 26 of the 27 body bytes that Content-Length announces are
    // there.
    std::string input = kDescribeAnswer.substr(0, kDescribeAnswer.size() - 1);
    RtspParseResult result = ParseRtspStream(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    EXPECT_EQ(result.status, RtspParseStatus::NeedMore);
    // An incomplete message consumes nothing: the caller keeps the bytes and passes them again
    // with the rest.
    EXPECT_EQ(result.consumed, 0u);
    // The largest payload that the 16-bit size can state; with its 4-byte header the frame takes
    // 65539 bytes, and one byte less must still wait.
    std::string frame = Frame(1, std::string(65535, 'z'));
    result = ParseRtspStream(reinterpret_cast<const uint8_t*>(frame.data()), frame.size() - 1);
    EXPECT_EQ(result.status, RtspParseStatus::NeedMore);
    result = ParseRtspStream(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    ASSERT_EQ(result.status, RtspParseStatus::Frame);
    EXPECT_EQ(result.frameSize, 65535u);
}

}  // namespace
}  // namespace rtsp
