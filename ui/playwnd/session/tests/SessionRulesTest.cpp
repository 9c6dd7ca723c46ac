// The rules of a stream session that need no stream: adapter names, URLs,
// the header block, the frame queue's bound, pacing and prompt templates.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "playctrl/loader/AdapterNames.h"
#include "playctrl/loader/StreamUrl.h"
#include "playwnd/session/FramePacer.h"
#include "playwnd/session/FrameQueue.h"
#include "playwnd/session/StatusTexts.h"
#include "playwnd/session/ZStreamHeader.h"

TEST(AdapterNames, StreamKindsWaitsAndDecodingAdapters) {
    struct Case {
        const char* name;
        int kind;
        bool waits;
        const char* decodedBy;
    } cases[] = {
        {"ZevoPlayCtrlTav", 1, true, "ZevoPlayCtrlTav"},  {"zevoplayctrltav", 1, true, "zevoplayctrltav"},
        {"ZevoPlayCtrlHIK", 2, false, "ZevoPlayCtrlHIK"}, {"ZevoPlayCtrlDAH", 3, false, "ZevoPlayCtrlDAH"},
        {"ZevoPlayCtrlHBN", 4, true, "ZevoPlayCtrlTav"},  {"ZevoPlayCtrlBSM", 6, true, "ZevoPlayCtrlTav"},
        {"ZEVOPLAYCTRLRWK", 7, true, "ZevoPlayCtrlTav"},  {"ZevoPlayCtrlXMT", 8, false, "ZevoPlayCtrlXMT"},
        {"ZevoPlayCtrlTPS", 9, false, "ZevoPlayCtrlTPS"}, {"", 0, false, ""},
        {"ZevoPlayCtrl", 0, false, "ZevoPlayCtrl"},       {"ZevoPlayCtrlTav2", 0, false, "ZevoPlayCtrlTav2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StreamKindOfAdapter(c.name), c.kind);
        EXPECT_EQ(AdapterWaitsForPictureSize(c.name), c.waits);
        EXPECT_EQ(DecodingAdapterName(c.name), c.decodedBy);
    }
}

TEST(AdapterNames, OnlyKnownNamesBecomeLibraryPaths) {
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"ZevoPlayCtrlTav", "/opt/zevo/ZevoPlayCtrlTav/ZevoPlayCtrlTav.so"},
        {"zevoplayctrlhik", "/opt/zevo/ZevoPlayCtrlHIK/ZevoPlayCtrlHIK.so"},
        {"ZevoPlayCtrlTPS", "/opt/zevo/ZevoPlayCtrlTPS/ZevoPlayCtrlTPS.so"},
        {"ZevoPlayCtrlFoo", ""},
        {"../ZevoPlayCtrlTav", ""},
        {"ZevoPlayCtrlTav/../../evil", ""},
        {"/tmp/ZevoPlayCtrlTav", ""},
        {"/usr/lib/libc.so.6", ""},
        {"ZevoPlayCtrlTav ", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AdapterLibraryPath("/opt/zevo/", c.name), c.path) << c.name;
    EXPECT_EQ(AdapterLibraryPath("", "ZevoPlayCtrlTav"), "");
}

TEST(StreamUrl, PortOfTheHostPart) {
    struct Case {
        const char* url;
        int port;
    } cases[] = {
        {"rtsp://10.0.0.5:554/live", 554},
        {"rtsp://10.0.0.5/live", -1},
        {"rtsp://10.0.0.5:0/live", -1},
        {"rtsp://10.0.0.5:/live", -1},
        {"rtsp://10.0.0.5:8554", 8554},
        {"rtsp://user:password@10.0.0.5:554/live", 554},
        {"rtsp://user:password@10.0.0.5/live", -1},
        {"rtsp://user:p@ss:w0rd@host:7070/a:99/b", 7070},
        {"rtsp://host/path:554", -1},
        {"rtsp://host:99999/x", -1},
        {"rtsp://host:12ab/x", -1},
        {"no scheme:554/", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(GetUrlPort(c.url), c.port) << c.url;
}

TEST(StreamUrl, HostReplacedForTheMappedPort) {
    struct Case {
        const char* url;
        const char* replaced;
    } cases[] = {
        {"rtsp://10.0.0.5:554/live?level=1", "rtsp://127.0.0.1:4000/live?level=1"},
        {"rtsp://u:p@10.0.0.5:554/live", "rtsp://u:p@127.0.0.1:4000/live"},
        {"rtsp://10.0.0.5", "rtsp://127.0.0.1:4000"},
        {"nothing", "nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceUrlHost(c.url, "127.0.0.1:4000"), c.replaced) << c.url;
}

TEST(ZStreamHeader, PrefixSizeAndVendorBytes) {
    ZStreamHeader header;
    header.Assign(nullptr, 0);
    header.SetPictureSize(1920, 1080);
    ASSERT_EQ(header.Length(), 10);
    const uint8_t empty[10] = {0, 0x80, 0x07, 0x38, 0x04, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(header.Data(), empty, 10), 0);

    const char vendor[] = "HKMI";
    header.Assign(vendor, 4);
    ASSERT_EQ(header.Length(), 14);
    EXPECT_EQ(header.Data()[6], 4);
    EXPECT_EQ(std::memcmp(header.Data() + 10, vendor, 4), 0);
    EXPECT_EQ(header.Data()[1], 0);  // no size until the session sets one
}

namespace {

std::vector<uint8_t> Frame(uint32_t number, uint32_t type, uint32_t ms, uint32_t payload = 4) {
    ZFrameHeader header{};
    header.magic = kZFrameMagic;
    header.frameNumber = number;
    header.frameType = type;
    header.codec = type == kZFrameTypeAudio ? kZFrameCodecPcma : kZFrameCodecH264;
    header.seconds = ms / 1000;
    header.microseconds = (ms % 1000) * 1000;
    header.payloadLength = payload;
    std::vector<uint8_t> block(sizeof header + payload, 0xAB);
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

ZFrameHeader Header(uint32_t number, uint32_t type, uint32_t ms) { return HeaderOf(Frame(number, type, ms)); }

}  // namespace

TEST(FrameQueue, TheArrivalAtTheBoundDropsEveryWaitingFrame) {
    FrameQueue queue;
    for (uint32_t i = 0; i < kFrameQueueLimit; ++i) EXPECT_FALSE(queue.Push(Frame(i, 2, 0).data(), 36));
    EXPECT_EQ(queue.Size(), 50u);
    std::vector<uint8_t> last = Frame(50, 1, 0);
    EXPECT_TRUE(queue.Push(last.data(), int(last.size())));
    ASSERT_EQ(queue.Size(), 1u);
    FrameBlock taken;
    size_t waiting = 0;
    ASSERT_TRUE(queue.Pop(taken, &waiting));
    EXPECT_EQ(waiting, 1u);
    EXPECT_EQ(taken, last);
    EXPECT_FALSE(queue.Pop(taken, &waiting));
    EXPECT_EQ(waiting, 0u);
    EXPECT_FALSE(queue.Push(nullptr, 10));
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(FramePacer, WaitsFollowTheTimeStampsAndTheQueue) {
    // Frames 40 ms apart with consecutive numbers, handed over at once (no time has passed).
    struct Case {
        size_t waiting;
        uint32_t wait;
    } cases[] = {{5, 40}, {3, 40}, {7, 40}, {2, 48}, {0, 48}, {17, 36}, {8, 39}, {50, 22}};
    for (const Case& c : cases) {
        CFramePacer pacer(1000);
        pacer.Handed(Header(9, 2, 5000), 1000);
        EXPECT_EQ(pacer.WaitBefore(Header(10, 2, 5040), c.waiting, 1000), c.wait) << c.waiting;
    }
    EXPECT_DOUBLE_EQ(PacingFactor(17), 0.9);
}

TEST(FramePacer, GapsJumpsAndElapsedTime) {
    SCOPED_TRACE("a gap in frame numbers: no wait");
    CFramePacer pacer(0);
    pacer.Handed(Header(1, 2, 0), 0);
    EXPECT_EQ(pacer.WaitBefore(Header(3, 2, 40), 5, 0), 0u);

    SCOPED_TRACE("3 s between time stamps: 500 ms times the factor");
    pacer.Handed(Header(3, 2, 40), 0);
    EXPECT_EQ(pacer.WaitBefore(Header(4, 2, 3040), 5, 0), 500u);
    EXPECT_EQ(pacer.WaitBefore(Header(4, 2, 3040), 1, 0), 600u);

    SCOPED_TRACE("a time stamp that went backwards counts as the longest gap");
    EXPECT_EQ(pacer.WaitBefore(Header(4, 2, 20), 5, 0), 500u);

    SCOPED_TRACE("time already passed since the last hand-over is subtracted");
    EXPECT_EQ(pacer.WaitBefore(Header(4, 2, 80), 5, 25), 15u);
    EXPECT_EQ(pacer.WaitBefore(Header(4, 2, 80), 5, 60), 0u);

    SCOPED_TRACE("the first frame never waits (the previous number starts at -16)");
    CFramePacer fresh(0);
    EXPECT_EQ(fresh.WaitBefore(Header(0, 2, 40), 5, 0), 0u);
    EXPECT_EQ(fresh.WaitBefore(Header(0xFFFFFFF1u, 2, 40), 5, 0), 40u);  // -15 follows -16
}

TEST(StatusTexts, TemplatesTakeOneNumberAndNothingElse) {
    struct Case {
        const char* templ;
        int number;
        const char* text;
    } cases[] = {
        {"Reconnecting... attempt %d", 2, "Reconnecting... attempt 2"},
        {"Error (%d)", -8003, "Error (-8003)"},
        {"%s %n %x %d %d", 7, "%s %n %x 7 %d"},
        {"100%% %3d", 5, "100% 5"},
        {"no number", 1, "no number"},
        {"trailing %", 1, "trailing %"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumberTemplate(c.templ, c.number), c.text) << c.templ;

    SessionTexts texts;
    texts.errorTemplate = "code %d";
    texts.openError8003 = "cannot open";
    texts.openError8004 = "cannot play back";
    EXPECT_EQ(OpenErrorText(texts, -8003), "cannot open");
    EXPECT_EQ(OpenErrorText(texts, -8004), "cannot play back");
    EXPECT_EQ(OpenErrorText(texts, -1), "code -1");
}
