// The RTSP client, the SDP media session and the RTP interfaces against GStreamer's RTSP server.
#include <gtest/gtest.h>

#include <cerrno>

#include "rtsp/MediaSession.h"
#include "rtsp/RtspClient.h"
#include "rtsp/tests/RtspTestHarness.h"
#include "tests/support/rtsp/RtspTestServer.h"

namespace rtsp {
namespace {

struct ServerCase {
    const char* name;
    const char* auth;
    RtspTransport transport;
    const char* audio;
};

class RtspClientAgainstServer : public ::testing::TestWithParam<ServerCase> {};

// The whole exchange a stream goes through, with frames arriving on every subsession.
TEST_P(RtspClientAgainstServer, SetsUpPlaysPausesAndResumes) {
    const ServerCase& param = GetParam();
    RtspTestServerOptions options;
    options.auth = param.auth;
    options.audio = param.audio;
    options.sessionTimeout = 30;
    RtspTestServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;

    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url(std::string(param.auth) != "none"));
    ASSERT_TRUE(client);
    client->SetUserAgent("ZRTSPSession (LIVE555 Streaming Media v0.0.0.19(2012.12.19))");

    Answer options1;
    EXPECT_NE(client->SendOptionsCommand(Into(options1)), 0u);
    ASSERT_TRUE(loop.RunUntil([&] { return options1.done; }));
    ASSERT_EQ(options1.code, 0) << options1.text;

    Answer describe;
    client->SendDescribeCommand(Into(describe));
    ASSERT_TRUE(loop.RunUntil([&] { return describe.done; }));
    ASSERT_EQ(describe.code, 0) << describe.text;

    auto session = MediaSession::CreateNew(loop.env, describe.text);
    ASSERT_TRUE(session) << loop.env.GetResultMsg();
    ASSERT_EQ(session->Subsessions().size(), 2u) << describe.text;
    MediaSubsession& video = *session->Subsessions()[0];
    MediaSubsession& audio = *session->Subsessions()[1];
    EXPECT_EQ(video.MediumName(), "video");
    EXPECT_EQ(video.CodecName(), "H264");
    EXPECT_EQ(video.RtpTimestampFrequency(), 90000u);
    EXPECT_FALSE(video.FmtpParameter("sprop-parameter-sets").empty());
    EXPECT_EQ(audio.MediumName(), "audio");
    EXPECT_EQ(audio.CodecName(), std::string(param.audio) == "g722" ? "G722" : "PCMA");

    std::vector<std::unique_ptr<CountingSink>> sinks;
    for (const auto& subsession : session->Subsessions()) {
        ASSERT_TRUE(subsession->Initiate()) << loop.env.GetResultMsg();
        EXPECT_EQ(subsession->ClientPortNum() % 2, 0);
        Answer setup;
        client->SendSetupCommand(*subsession, Into(setup), param.transport);
        ASSERT_TRUE(loop.RunUntil([&] { return setup.done; }));
        ASSERT_EQ(setup.code, 0) << setup.text;
        EXPECT_FALSE(subsession->sessionId.empty());
        auto sink = std::make_unique<CountingSink>(loop.env);
        ASSERT_TRUE(sink->StartPlaying(*subsession->ReadSource(), nullptr));
        sinks.push_back(std::move(sink));
    }
    EXPECT_EQ(client->SessionTimeoutParameter(), 30u);
    if (param.transport == RtspTransport::Interleaved) {
        EXPECT_EQ(video.rtpChannelId, 0);
        EXPECT_EQ(audio.rtpChannelId, 2);
    }

    Answer play;
    client->SendPlayCommand(*session, Into(play));
    ASSERT_TRUE(loop.RunUntil([&] { return play.done; }));
    ASSERT_EQ(play.code, 0) << play.text;
    ASSERT_TRUE(loop.RunUntil([&] { return sinks[0]->frames >= 30 && sinks[1]->frames >= 10; }))
        << "video " << sinks[0]->frames << " audio " << sinks[1]->frames;

    Answer keyFrame;
    client->SendSetParameterCommand(*session, Into(keyFrame));
    ASSERT_TRUE(loop.RunUntil([&] { return keyFrame.done; }));
    EXPECT_EQ(keyFrame.code, 0) << keyFrame.text;

    Answer pause;
    client->SendPauseCommand(*session, Into(pause));
    ASSERT_TRUE(loop.RunUntil([&] { return pause.done; }));
    EXPECT_EQ(pause.code, 0) << pause.text;

    Answer keepAlive;
    client->SendOptionsCommand(Into(keepAlive));
    ASSERT_TRUE(loop.RunUntil([&] { return keepAlive.done; }));
    EXPECT_EQ(keepAlive.code, 0) << keepAlive.text;

    int before = sinks[0]->frames;
    Answer resume;
    client->SendResumeCommand(*session, Into(resume));
    ASSERT_TRUE(loop.RunUntil([&] { return resume.done; }));
    EXPECT_EQ(resume.code, 0) << resume.text;
    EXPECT_TRUE(loop.RunUntil([&] { return sinks[0]->frames >= before + 10; }));

    // Ending the session without TEARDOWN: sinks, then media, then the connection.
    for (auto& sink : sinks) sink->StopPlaying();
    sinks.clear();
    session.reset();
    client.reset();
}

INSTANTIATE_TEST_SUITE_P(Transports, RtspClientAgainstServer,
                         ::testing::Values(ServerCase{"UdpNoAuth", "none", RtspTransport::Udp, "pcma"},
                                           ServerCase{"TcpNoAuth", "none", RtspTransport::Interleaved, "pcma"},
                                           ServerCase{"UdpBasic", "basic", RtspTransport::Udp, "pcma"},
                                           ServerCase{"TcpDigest", "digest", RtspTransport::Interleaved, "g722"}),
                         [](const ::testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

TEST(RtspClientAgainstServerErrors, WrongPasswordEndsWith401) {
    for (const char* auth : {"basic", "digest"}) {
        RtspTestServerOptions options;
        options.auth = auth;
        RtspTestServer server(options);
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        LoopHarness loop;
        std::string url = "rtsp://user:wrong@127.0.0.1:" + std::to_string(server.Port()) + "/test";
        auto client = RtspClient::CreateNew(loop.env, url);
        ASSERT_TRUE(client);
        Answer describe;
        client->SendDescribeCommand(Into(describe));
        ASSERT_TRUE(loop.RunUntil([&] { return describe.done; }));
        EXPECT_EQ(describe.code, 401) << auth << ": " << describe.text;
    }
}

TEST(RtspClientAgainstServerErrors, MissingPathAnswers404) {
    RtspTestServer server;
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/nothing");
    Answer describe;
    client->SendDescribeCommand(Into(describe));
    ASSERT_TRUE(loop.RunUntil([&] { return describe.done; }));
    EXPECT_EQ(describe.code, 404) << describe.text;
}

// The server as GStreamer ships it: a default play (open range from 0) and a play from
// 5 s without an end both deliver frames, over UDP and interleaved TCP.
TEST(RtspClientAgainstServerRanges, PlayWithAnOpenRangeDeliversFrames) {
    RtspTestServer server;
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    for (RtspTransport transport : {RtspTransport::Udp, RtspTransport::Interleaved}) {
        // The server answers a PLAY from a later point once its live pipeline has
        // reached it, in real time and slower under load: a near point, and a
        // bound on the answer far above what that takes.
        for (double start : {0.0, 1.0}) {
            LoopHarness loop;
            SetUpClient rtsp(loop, server.Url(), transport);
            ASSERT_EQ(rtsp.setup.code, 0) << rtsp.setup.text;
            MediaSubsession& video = rtsp.Video();
            CountingSink sink(loop.env);
            ASSERT_TRUE(sink.StartPlaying(*video.ReadSource(), nullptr));
            Answer play;
            rtsp.client->SendPlayCommand(*rtsp.session, Into(play), start, start);
            ASSERT_TRUE(loop.RunUntil([&] { return play.done; }, 60000)) << "from " << start;
            EXPECT_EQ(play.code, 0) << "from " << start << ": " << play.text;
            EXPECT_TRUE(loop.RunUntil([&] { return sink.frames >= 5; }, 60000)) << "from " << start;
            sink.StopPlaying();
        }
    }
}

// The keep-alive the stream library sends (OPTIONS with the session, no handler) is taken
// while frames flow; once the connection is gone the server's session times out (the test
// server cleans its session pool) and the frames stop.
TEST(RtspClientAgainstServerSession, SessionTimesOutAfterTheConnectionCloses) {
    RtspTestServerOptions options;
    options.sessionTimeout = 1;
    options.audio = "none";
    RtspTestServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    LoopHarness loop;
    SetUpClient rtsp(loop, server.Url(), RtspTransport::Udp);
    ASSERT_EQ(rtsp.setup.code, 0) << rtsp.setup.text;
    MediaSubsession& video = rtsp.Video();
    EXPECT_EQ(rtsp.client->SessionTimeoutParameter(), 1u);
    CountingSink sink(loop.env);
    ASSERT_TRUE(sink.StartPlaying(*video.ReadSource(), nullptr));
    Answer play;
    rtsp.client->SendPlayCommand(*rtsp.session, Into(play));
    ASSERT_TRUE(loop.RunUntil([&] { return play.done; }));

    // 3 s with a keep-alive every 400 ms: frames keep coming.
    for (int i = 0; i < 8; ++i) {
        rtsp.client->SendOptionsCommand(nullptr);
        loop.RunUntil([] { return false; }, 400);
    }
    int before = sink.frames;
    loop.RunUntil([] { return false; }, 300);
    EXPECT_GT(sink.frames, before);
    EXPECT_EQ(rtsp.client->PendingRequestCount(), 0u);

    // GStreamer keeps a session while its connection is open; closing it leaves the time-out.
    rtsp.client.reset();
    ASSERT_TRUE(loop.RunUntil(
        [&] {
            int seen = sink.frames;
            loop.RunUntil([] { return false; }, 500);
            return sink.frames == seen;
        },
        6000));
}

}  // namespace
}  // namespace rtsp
