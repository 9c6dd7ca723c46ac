// Which requests share a stream, and the request for another stream level.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "playwnd/PlayRequest.h"

namespace {

ZPlayChannelInfo Live(const char* url, const char* p2pId = "", uint32_t mode = kConnectLive,
                      const char* channelId = "3301IPC000000001-AV-1-07") {
    ZPlayChannelInfo record{};
    record.connectMode = mode;
    std::strncpy(record.url, url, sizeof record.url - 1);
    std::strncpy(record.p2pId, p2pId, sizeof record.p2pId - 1);
    std::strncpy(record.channelId, channelId, sizeof record.channelId - 1);
    return record;
}

}  // namespace

TEST(PlayRequest, SameLiveRequests) {
    struct Case {
        ZPlayChannelInfo a, b;
        bool same;
    } cases[] = {
        {Live("rtsp://h:554/a"), Live("RTSP://H:554/A"), true},
        {Live("rtsp://h:554/a", "P2P1"), Live("rtsp://h:554/a", "p2p1"), true},
        {Live("rtsp://h:554/a", "P2P1"), Live("rtsp://h:554/a", "P2P2"), false},
        {Live("rtsp://h:554/a"), Live("rtsp://h:554/b"), false},
        {Live("rtsp://h:554/a"), Live("rtsp://h:554/a", "", kConnectRecord), false},
        {Live("rtsp://h:554/a", "", kConnectRecord), Live("rtsp://h:554/a", "", kConnectRecord), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSameLiveRequest(c.a, c.b), c.same) << c.a.url << " " << c.b.url;
}

// A window may view another's session only for the same channel: two channels
// whose media the CMS serves at one URL (one camera behind both) play each
// under its own id, caption and paths.
TEST(PlayRequest, SameLiveChannels) {
    struct Case {
        ZPlayChannelInfo a, b;
        bool sameStream, sameChannel;
    } cases[] = {
        {Live("rtsp://h:554/a"), Live("RTSP://H:554/A", "", kConnectLive, "3301ipc000000001-av-1-07"), true, true},
        {Live("rtsp://h:554/a", "P2P1"), Live("rtsp://h:554/a", "p2p1"), true, true},
        {Live("rtsp://h:554/a"), Live("rtsp://h:554/a", "", kConnectLive, "3301IPC000000001-AV-1-08"), true, false},
        {Live("rtsp://h:554/a"), Live("rtsp://h:554/a", "", kConnectLive, "3301IPC000000001-AV-0-07"), true, false},
        {Live("rtsp://h:554/a"), Live("rtsp://h:554/b"), false, false},
        {Live("rtsp://h:554/a", "P2P1"), Live("rtsp://h:554/a", "P2P2"), false, false},
        {Live("rtsp://h:554/a"), Live("rtsp://h:554/a", "", kConnectRecord), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a.url) + " " + c.a.channelId + " / " + c.b.url + " " + c.b.channelId);
        EXPECT_EQ(IsSameLiveRequest(c.a, c.b), c.sameStream);
        EXPECT_EQ(IsSameLiveChannel(c.a, c.b), c.sameChannel);
    }
}

TEST(PlayRequest, RecordForAnotherLevel) {
    struct Case {
        const char* url;
        int level;
        const char* newUrl;
        const char* newId;
    } cases[] = {
        {"rtsp://h/live?level=1&x=2", 2, "rtsp://h/live?level=2&x=2", "3301IPC000000001-AV-2-07"},
        {"rtsp://h/live?level=1", 0, "rtsp://h/live?level=0", "3301IPC000000001-AV-0-07"},
        {"rtsp://h/live", 2, "rtsp://h/live", "3301IPC000000001-AV-2-07"},
        {"rtsp://h/live?level=", 2, "rtsp://h/live?level=", "3301IPC000000001-AV-2-07"},
    };
    for (const Case& c : cases) {
        ZPlayChannelInfo out{};
        ASSERT_TRUE(RecordForLevel(Live(c.url), c.level, &out)) << c.url;
        EXPECT_STREQ(out.url, c.newUrl);
        EXPECT_STREQ(out.channelId, c.newId);
        EXPECT_EQ(out.streamLevelMode, kStreamLevelAdaptive);
    }
    SCOPED_TRACE("a level of two digits that no longer fits the URL field is refused");
    std::string longUrl = "rtsp://h/" + std::string(100, 'p') + "?level=1";
    ASSERT_LT(longUrl.size(), 127u);
    std::string fits = longUrl;
    ZPlayChannelInfo out{};
    EXPECT_TRUE(RecordForLevel(Live(fits.c_str()), 2, &out));
    std::string full = "rtsp://h/" + std::string(109, 'p') + "?level=1";
    full += std::string(127 - full.size(), 'q');
    ASSERT_EQ(full.size(), 127u);
    EXPECT_FALSE(RecordForLevel(Live(full.c_str()), 12, &out));
}
