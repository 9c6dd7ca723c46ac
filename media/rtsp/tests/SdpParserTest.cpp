// The SDP parser and the media session built on it: captured descriptions, every cut of
// them, and bad input.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rtsp/MediaSession.h"
#include "rtsp/SdpParser.h"

namespace rtsp {
namespace {

// What GStreamer's RTSP server described (H.264 and G.711 A-law).
const char kGStreamerSdp[] =
    "v=0\r\n"
    "o=- 6842213057063603039 1 IN IP4 127.0.0.1\r\n"
    "s=Session streamed with GStreamer\r\n"
    "t=0 0\r\n"
    "a=control:*\r\n"
    "a=range:npt=now-\r\n"
    "m=video 0 RTP/AVP 96\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0LAFdkBQfsBEAAAAwAQAAADAyjxYuSA,aMuMsg==;"
    "profile-level-id=42c015\r\n"
    "a=control:stream=0\r\n"
    "m=audio 0 RTP/AVP 8\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=control:stream=1\r\n";

// A device's description: absolute controls, a presentation range, a client port,
// a static payload without rtpmap and LF line ends.
const char kDeviceSdp[] =
    "v=0\n"
    "s=Device\n"
    "c=IN IP4 10.0.0.1/127\n"
    "a=control:rtsp://10.0.0.1/live/\n"
    "a=range:npt=0-60.000\n"
    "m=video 5000/2 RTP/AVP 97 98\n"
    "a=rtpmap:98 H264/90000\n"
    "a=rtpmap:97 zpf-generic/90000\n"
    "a=fmtp:97 Decode-Header=AAAABHRhdi0=\n"
    "a=control:rtsp://10.0.0.1/live/track1\n"
    "m=audio 0 RTP/AVP 0\n"
    "a=control:track2\n";

TEST(SdpParser, ReadsTheGStreamerDescription) {
    SdpDescription sdp;
    std::string error;
    // The size leaves out the literal's closing NUL, since the parser refuses a description that
    // contains one.
    ASSERT_TRUE(ParseSdp(kGStreamerSdp, sizeof kGStreamerSdp - 1, sdp, error)) << error;
    EXPECT_EQ(sdp.sessionName, "Session streamed with GStreamer");
    EXPECT_EQ(sdp.controlPath, "*");
    // "npt=now-" gives no numbers, so start and end both stay 0; hasRange is what shows that a
    // range line was present.
    EXPECT_TRUE(sdp.hasRange);
    EXPECT_EQ(sdp.rangeStart, 0);
    EXPECT_EQ(sdp.rangeEnd, 0);
    ASSERT_EQ(sdp.media.size(), 2u);
    const SdpMedia& video = sdp.media[0];
    EXPECT_EQ(video.medium, "video");
    // "RTP/AVP" is reported as "RTP", without the profile.
    EXPECT_EQ(video.protocol, "RTP");
    EXPECT_EQ(video.payloadFormat, 96);
    EXPECT_EQ(video.codecName, "H264");
    EXPECT_EQ(video.timestampFrequency, 90000u);
    EXPECT_EQ(video.controlPath, "stream=0");
    // Parameter names match in any case. The pointer is checked with ASSERT because the next line
    // dereferences it.
    ASSERT_NE(video.Fmtp("SPROP-parameter-sets"), nullptr);
    // The value runs to the ";" and keeps its own "=" signs, so the base64 padding survives; only
    // the first "=" separates name from value.
    EXPECT_EQ(*video.Fmtp("sprop-parameter-sets"), "Z0LAFdkBQfsBEAAAAwAQAAADAyjxYuSA,aMuMsg==");
    EXPECT_EQ(sdp.media[1].codecName, "PCMA");
    EXPECT_EQ(sdp.media[1].timestampFrequency, 8000u);
}

TEST(SdpParser, ReadsADeviceDescription) {
    SdpDescription sdp;
    std::string error;
    ASSERT_TRUE(ParseSdp(kDeviceSdp, sizeof kDeviceSdp - 1, sdp, error)) << error;
    // The "/127" after the address is cut off.
    EXPECT_EQ(sdp.connectionAddress, "10.0.0.1");
    EXPECT_DOUBLE_EQ(sdp.rangeEnd, 60.0);
    ASSERT_EQ(sdp.media.size(), 2u);
    // "5000/2" is a port and a port count; the port alone is kept.
    EXPECT_EQ(sdp.media[0].port, 5000);
    // Of the formats "97 98" the first one counts. The rtpmap of 98 stands earlier in the text but
    // must not name the codec, which is taken from 97 and turned to upper case.
    EXPECT_EQ(sdp.media[0].payloadFormat, 97);
    EXPECT_EQ(sdp.media[0].codecName, "ZPF-GENERIC");
    // The medium has no c= line of its own and takes the address of the session.
    EXPECT_EQ(sdp.media[0].connectionAddress, "10.0.0.1");
    EXPECT_EQ(*sdp.media[0].Fmtp("decode-header"), "AAAABHRhdi0=");
    EXPECT_EQ(sdp.media[1].codecName, "PCMU");  // static payload type 0
    EXPECT_EQ(sdp.media[1].timestampFrequency, 8000u);
}

TEST(SdpParser, EveryCutParsesOrFailsCleanly) {
    // Every prefix must parse without reading past its end (the sanitizers check), and a
    // cut after the last m= line keeps both media.
    for (const char* text : {kGStreamerSdp, kDeviceSdp}) {
        std::string whole(text);
        // Runs from the empty text to the whole description, so cuts fall inside numbers, names
        // and line ends as well.
        for (size_t cut = 0; cut <= whole.size(); ++cut) {
            std::string prefix = whole.substr(0, cut);
            SdpDescription sdp;
            std::string error;
            bool ok = ParseSdp(prefix.data(), prefix.size(), sdp, error);
            // Counts the m= lines that the prefix has at least begun. Both descriptions open with
            // "v=", so looking for a line break before "m=" misses none.
            size_t mediaLines = 0;
            for (size_t at = prefix.find("\nm="); at != std::string::npos; at = prefix.find("\nm=", at + 1))
                ++mediaLines;
            // A prefix may be refused. If it is accepted, a medium cut short may be missing, but
            // there can't be more media than m= lines.
            if (ok) {
                EXPECT_LE(sdp.media.size(), mediaLines);
            }
        }
    }
}

TEST(SdpParser, RefusesOversizedDescriptions) {
    std::string manyMedia;
    // Each of these media is well formed; their number alone makes the parser refuse the
    // description.
    for (int i = 0; i < 40; ++i) manyMedia += "m=video 0 RTP/AVP 96\r\n";
    std::string manyAttributes;
    // With no m= line before them these attributes belong to the session, so too many of them fail
    // the whole description. Under a medium the same lines cost just that medium, as
    // AMalformedMediumIsLeftOutAndTheOthersKept shows.
    for (int i = 0; i < 200; ++i) manyAttributes += "a=x-attr:" + std::to_string(i) + "\r\n";
    // The 70000 characters are a single line as well, yet the expected error is the one about
    // total size, so that check has to come before the one on line length. The 10000-character
    // line is small enough to reach the latter.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"a=x:" + std::string(10000, 'a') + "\r\n", "too long"},
        {std::string(70000, 'v'), "exceeds"},
        {std::string("s=a\0b\r\n", 7), "NUL"},
        {manyMedia, "media"},
        {manyAttributes, "a= lines"},
    };
    for (const auto& entry : cases) {
        SdpDescription sdp;
        std::string error;
        EXPECT_FALSE(ParseSdp(entry.text.data(), entry.text.size(), sdp, error)) << entry.text.substr(0, 30);
        EXPECT_NE(error.find(entry.reason), std::string::npos) << error;
    }
}

TEST(SdpParser, AMalformedMediumIsLeftOutAndTheOthersKept) {
    std::string manyAttributes = "m=video 0 RTP/AVP 96\r\n";
    for (int i = 0; i < 200; ++i) manyAttributes += "a=x-attr:" + std::to_string(i) + "\r\n";
    // 200 parameters on one line of about 1300 characters, to exceed the number of fmtp parameters
    // and not the length of a line.
    std::string manyFmtp = "m=video 0 RTP/AVP 96\r\na=fmtp:96 ";
    for (int i = 0; i < 200; ++i) manyFmtp += "p" + std::to_string(i) + "=1;";
    manyFmtp += "\r\n";
    const struct {
        std::string medium;
        const char* reason;
    } cases[] = {
        {"m=video\r\n", "m= line"},
        {"m=video x RTP/AVP 96\r\n", "port"},
        {"m=video 70000 RTP/AVP 96\r\n", "port"},
        {"m=video 0 RTP/AVP\r\n", "format"},
        {"m=video 0 RTP/AVP 300\r\n", "payload format"},
        {"m=video 0 RTP/AVP 96x\r\na=control:bad\r\n", "payload format"},
        {manyAttributes, "a= lines"},
        {manyFmtp, "fmtp"},
    };
    // A good medium without rtpmap: its codec name PCMA follows from the static payload type 8. It
    // has exactly one attribute, so a line that strays in from a bad neighbour shows up in the
    // count.
    const std::string audio = "m=audio 0 RTP/AVP 8\r\na=control:track2\r\n";
    for (const auto& entry : cases) {
        // The bad medium first, last, and between two good ones.
        for (const std::string& text : {entry.medium + audio, audio + entry.medium, audio + entry.medium + audio}) {
            SdpDescription sdp;
            std::string error;
            ASSERT_TRUE(ParseSdp(text.data(), text.size(), sdp, error)) << error;
            // Two good media are expected when the bad one stands between them, otherwise one.
            size_t good = text == audio + entry.medium + audio ? 2 : 1;
            ASSERT_EQ(sdp.media.size(), good) << text.substr(0, 60);
            for (const SdpMedia& media : sdp.media) {
                EXPECT_EQ(media.codecName, "PCMA");
                EXPECT_EQ(media.controlPath, "track2");  // no line of the bad medium strayed into it
                // The one attribute is the medium's own a=control. When the bad medium comes last,
                // its a= lines must be dropped with it and not be added to the audio before it.
                EXPECT_TRUE(media.attributes.size() == 1) << media.attributes.size();
            }
            // The bad medium leaves one entry with the reason, so a caller can tell that something
            // was left out although ParseSdp succeeded.
            ASSERT_EQ(sdp.skippedMedia.size(), 1u);
            EXPECT_NE(sdp.skippedMedia[0].find(entry.reason), std::string::npos) << sdp.skippedMedia[0];
        }
    }
}

TEST(SdpParser, WhiteSpaceAtTheEndOfALineIsIgnored) {
    // A camera's description: a tab and a space after the payload type, spaces elsewhere.
    const char text[] =
        "v=0 \r\ns=cam\t\r\nc=IN IP4 10.1.2.3 \r\na=control:* \r\n"
        "m=video 0 RTP/AVP 96\t \r\na=rtpmap:96 H264/90000 \r\na=control:trackID=1\t\r\n"
        "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAH5WoFAFuQA==,aM48gA== \r\n"
        "m=audio 0 RTP/AVP 0 \nm=audio 0 RTP/AVP 8\t\n";
    SdpDescription sdp;
    std::string error;
    ASSERT_TRUE(ParseSdp(text, sizeof text - 1, sdp, error)) << error;
    ASSERT_EQ(sdp.media.size(), 3u);
    // Without the trimming, "96" followed by a tab and a space could be taken for a malformed
    // payload format, as "96x" is, and the medium would be skipped.
    EXPECT_TRUE(sdp.skippedMedia.empty());
    EXPECT_EQ(sdp.sessionName, "cam");
    EXPECT_EQ(sdp.connectionAddress, "10.1.2.3");
    EXPECT_EQ(sdp.media[0].payloadFormat, 96);
    EXPECT_EQ(sdp.media[0].codecName, "H264");
    EXPECT_EQ(sdp.media[0].timestampFrequency, 90000u);
    EXPECT_EQ(sdp.media[0].controlPath, "trackID=1");
    // The space at the line's end goes, the "==" before it stays.
    EXPECT_EQ(*sdp.media[0].Fmtp("sprop-parameter-sets"), "Z0IAH5WoFAFuQA==,aM48gA==");
    EXPECT_EQ(sdp.media[1].codecName, "PCMU");
    EXPECT_EQ(sdp.media[2].codecName, "PCMA");
}

TEST(SdpParser, IgnoresWhatItDoesNotKnow) {
    // Each odd line is harmless by itself: unknown lines, an rtpmap for format 9 that this medium
    // doesn't list, one without a clock rate, a range that is not a number, and an fmtp with empty
    // parts.
    const char text[] =
        "v=0\r\nnonsense line\r\nx\r\nm=audio 0 RTP/AVP 8\r\na=rtpmap:9 G722/8000\r\na=rtpmap:8 bad\r\n"
        "a=range:npt=abc-\r\na=fmtp:8 =;;novalue\r\n";
    SdpDescription sdp;
    std::string error;
    ASSERT_TRUE(ParseSdp(text, sizeof text - 1, sdp, error)) << error;
    ASSERT_EQ(sdp.media.size(), 1u);
    EXPECT_EQ(sdp.media[0].codecName, "BAD");  // the rtpmap of its own format wins
    // "bad" has no "/rate", so the frequency is 0; the 8000 of static type 8 does not fill the
    // gap.
    EXPECT_EQ(sdp.media[0].timestampFrequency, 0u);
    EXPECT_FALSE(sdp.media[0].hasRange);
}

TEST(MediaSession, ResolvesControlUrlsAndRange) {
    // Declared before the environment that is built on it, and so destroyed after it.
    TaskScheduler scheduler;
    UsageEnvironment env(scheduler);
    auto gst = MediaSession::CreateNew(env, kGStreamerSdp);
    ASSERT_TRUE(gst);
    const std::string base = "rtsp://127.0.0.1:8554/test/";
    // A session control of "*" stands for the base URL itself.
    EXPECT_EQ(gst->AggregateUrl(base), base);
    EXPECT_EQ(gst->Subsessions()[0]->ControlUrl(base), base + "stream=0");
    // This base lacks the final slash; one is put in before the relative control, so both
    // spellings of the base lead to the same form of URL.
    EXPECT_EQ(gst->Subsessions()[1]->ControlUrl("rtsp://127.0.0.1:8554/test"), "rtsp://127.0.0.1:8554/test/stream=1");

    auto device = MediaSession::CreateNew(env, kDeviceSdp);
    ASSERT_TRUE(device);
    // An absolute control replaces the base altogether.
    EXPECT_EQ(device->AggregateUrl("rtsp://other/"), "rtsp://10.0.0.1/live/");
    EXPECT_EQ(device->Subsessions()[0]->ControlUrl("rtsp://other/"), "rtsp://10.0.0.1/live/track1");
    EXPECT_EQ(device->Subsessions()[1]->ControlUrl("rtsp://other/x"), "rtsp://other/x/track2");
    EXPECT_DOUBLE_EQ(device->PlayEndTime(), 60.0);

    // A malformed medium is skipped when a good one stands beside it, but here it is the only one,
    // so no session is made and the environment holds the reason.
    EXPECT_FALSE(MediaSession::CreateNew(env, "m=video x RTP/AVP 96\r\n"));
    EXPECT_NE(std::string(env.GetResultMsg()).find("Bad SDP"), std::string::npos);
}

TEST(MediaSession, InitiateOpensAnEvenPortPair) {
    TaskScheduler scheduler;
    UsageEnvironment env(scheduler);
    auto session = MediaSession::CreateNew(env, kGStreamerSdp);
    ASSERT_TRUE(session);
    for (const auto& subsession : session->Subsessions()) {
        ASSERT_TRUE(subsession->Initiate()) << env.GetResultMsg();
        // RTP conventionally takes an even port and RTCP the odd one right after it, so the two
        // sockets have to be opened as a pair.
        EXPECT_EQ(subsession->ClientPortNum() % 2, 0);
        EXPECT_EQ(subsession->RtcpSocket()->Port(), subsession->ClientPortNum() + 1);
        // Initiate also creates the RTP source; its payload format must agree with the
        // subsession's, 96 for the video and 8 for the audio.
        ASSERT_NE(subsession->RtpSourceOf(), nullptr);
        EXPECT_EQ(subsession->RtpSourceOf()->RtpPayloadFormat(), subsession->RtpPayloadFormat());
    }
    // Without a codec name there is nothing to receive.
    auto unnamed = MediaSession::CreateNew(env, "m=video 0 RTP/AVP 96\r\n");
    // Type 96 is dynamic and has no rtpmap here, so the codec stays unknown. The session itself is
    // still made; the refusal comes from Initiate.
    ASSERT_TRUE(unnamed);
    EXPECT_FALSE(unnamed->Subsessions()[0]->Initiate());
    EXPECT_STREQ(env.GetResultMsg(), "Codec is unspecified");
}

}  // namespace
}  // namespace rtsp
