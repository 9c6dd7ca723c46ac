// The RTSP client against a scripted peer: the request forms on the wire, CSeq matching,
// interleaved frames, the back-connect RTP connection, and answers no real server gives.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>

#include "rtsp/MediaSession.h"
#include "rtsp/RtspClient.h"
#include "rtsp/tests/RtspTestHarness.h"
#include "rtsp/tests/ScriptedRtspServer.h"

namespace rtsp {
namespace {

const std::string kTwoMedia =
    "v=0\r\ns=x\r\na=control:*\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n"
    "m=audio 0 RTP/AVP 0\r\na=control:track2\r\n";

TEST(RtspClientScripted, SendsTheRequestFormsTheStreamLibraryRelies) {
    ScriptedRtspServer server({SdpAnswer(kTwoMedia),
                               "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nSession: abc123;timeout=30\r\n"
                               "Transport: RTP/AVP;unicast;client_port=1-2;server_port=6000-6001\r\n\r\n",
                               kOk, kOk, kOk, kOk, kOk});
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url("admin:secret@"));
    ASSERT_TRUE(client);
    client->SetUserAgent("ZRTSPSession (LIVE555 Streaming Media v0.0.0.19(2012.12.19))");
    Answer describe;
    client->SendDescribeCommand(Into(describe));
    ASSERT_TRUE(loop.RunUntil([&] { return describe.done; }));
    ASSERT_EQ(describe.code, 0) << describe.text;
    auto session = MediaSession::CreateNew(loop.env, describe.text);
    ASSERT_TRUE(session);
    MediaSubsession& video = *session->Subsessions()[0];
    MediaSubsession& audio = *session->Subsessions()[1];
    ASSERT_TRUE(video.Initiate());
    ASSERT_TRUE(audio.Initiate());

    std::vector<Answer> answers(5);
    client->SendSetupCommand(video, Into(answers[0]), RtspTransport::Udp);
    ASSERT_TRUE(loop.RunUntil([&] { return answers[0].done; }));
    client->SendSetupCommand(audio, Into(answers[1]), RtspTransport::BackConnect);
    client->SendPlayCommand(*session, Into(answers[2]), 0.0, 0.0);
    client->SendSetParameterCommand(*session, Into(answers[3]));
    client->SendPauseCommand(*session, Into(answers[4]));
    ASSERT_TRUE(loop.RunUntil([&] {
        for (const Answer& answer : answers) {
            if (!answer.done) return false;
        }
        return true;
    }));
    for (const Answer& answer : answers) EXPECT_EQ(answer.code, 0) << answer.text;
    EXPECT_EQ(client->SessionId(), "abc123");
    EXPECT_EQ(client->SessionTimeoutParameter(), 30u);
    EXPECT_EQ(video.serverPortNum, 6000);
    EXPECT_EQ(video.sessionId, "abc123");

    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 6u);
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/test";
    EXPECT_EQ(requests[0], "DESCRIBE " + base +
                               " RTSP/1.0\r\nCSeq: 1\r\n"
                               "User-Agent: ZRTSPSession (LIVE555 Streaming Media v0.0.0.19(2012.12.19))\r\n"
                               "Accept: application/sdp\r\n\r\n");
    EXPECT_TRUE(Contains(requests[1], "SETUP " + base + "/track1 RTSP/1.0\r\n"));
    char transport[160];
    std::snprintf(transport, sizeof transport, "Transport: RTP/AVP;unicast;client_port=%u-%u\r\n",
                  video.ClientPortNum(), video.ClientPortNum() + 1);
    EXPECT_TRUE(Contains(requests[1], transport)) << requests[1];
    EXPECT_FALSE(Contains(requests[1], "Session:"));
    std::snprintf(transport, sizeof transport,
                  "Transport: RTP/AVP/TCP;unicast;client_port=%u-%u;destination=127.0.0.1\r\n", audio.ClientPortNum(),
                  audio.ClientPortNum() + 1);
    EXPECT_TRUE(Contains(requests[2], transport)) << requests[2];
    EXPECT_TRUE(Contains(requests[2], "Session: abc123\r\n"));
    EXPECT_TRUE(Contains(requests[3], "PLAY " + base + "/ RTSP/1.0\r\n") ||
                Contains(requests[3], "PLAY " + base + " RTSP/1.0\r\n"))
        << requests[3];
    // An end not after the start leaves the range open: "npt=0-0" would be an empty range.
    EXPECT_TRUE(Contains(requests[3], "Range: npt=0.000-\r\n")) << requests[3];
    EXPECT_FALSE(Contains(requests[3], "Scale:"));
    EXPECT_TRUE(requests[4].compare(0, 14, "SET_PARAMETER ") == 0);
    EXPECT_FALSE(Contains(requests[4], "Content-Length"));
    EXPECT_TRUE(requests[5].compare(0, 6, "PAUSE ") == 0);
    for (const std::string& request : requests) EXPECT_FALSE(Contains(request, "secret")) << request;
}

TEST(RtspClientScripted, MatchesAnswersByCSeqAndIgnoresStrangers) {
    ScriptedRtspServer server({RtpFrame(7, 96, 1, "lost") + "RTSP/1.0 200 OK\r\nCSeq: 999\r\n\r\n" + "\r\n" +
                               "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nPublic: OPTIONS\r\n\r\n"});
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url());
    Answer options;
    client->SendOptionsCommand(Into(options));
    ASSERT_TRUE(loop.RunUntil([&] { return options.done; }));
    EXPECT_EQ(options.code, 0) << options.text;
    EXPECT_EQ(client->PendingRequestCount(), 0u);
}

TEST(RtspClientScripted, BadAnswersFailTheRequestWithItsCSeqAndThePeer) {
    const struct {
        std::string reply;
        int code;
        const char* reason;
    } cases[] = {
        {"RTSP/1.0 200 OK\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n", -EPROTO, "header block longer"},
        {"RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nContent-Length: 100000\r\n\r\n", -EPROTO, "exceeds"},
        {"RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nContent-Length: 50\r\n\r\nabc", -ECONNRESET, "connection closed"},
        {"\x01\x02garbage\r\n\r\n", -EPROTO, "unexpected byte"},
        {"RTSP/1.0 200 OK\r\nCSeq: 1x\r\n\r\n", -EPROTO, "bad CSeq"},
        {"RTSP/1.0 2000 OK\r\nCSeq: {cseq}\r\n\r\n", -EPROTO, "status code"},
        {"RTSP/1.0 404 Stream Not Found\r\nCSeq: {cseq}\r\n\r\n", 404, "404 Stream Not Found"},
        {"CLOSE", -ECONNRESET, "connection closed"},
    };
    for (const auto& entry : cases) {
        ScriptedRtspServer server({entry.reply});
        LoopHarness loop;
        auto client = RtspClient::CreateNew(loop.env, server.Url());
        Answer options;
        client->SendOptionsCommand(Into(options));
        ASSERT_TRUE(loop.RunUntil([&] { return options.done; })) << entry.reason;
        EXPECT_EQ(options.code, entry.code) << options.text;
        EXPECT_TRUE(Contains(options.text, entry.reason)) << options.text;
        if (entry.code < 0) {
            EXPECT_TRUE(Contains(options.text, "CSeq 1 to 127.0.0.1:" + std::to_string(server.Port()))) << options.text;
        }
    }
}

TEST(RtspClientScripted, RefusesASetupAnswerWithABadSession) {
    for (const std::string& session : {std::string("Session: \r\n"), "Session: " + std::string(300, 's') + "\r\n",
                                       std::string("Session: a b\r\n"), std::string("")}) {
        ScriptedRtspServer server({SdpAnswer(kTwoMedia), "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n" + session + "\r\n"});
        LoopHarness loop;
        SetUpClient rtsp(loop, server.Url(), RtspTransport::Udp);
        EXPECT_EQ(rtsp.setup.code, -EPROTO) << session.substr(0, 30);
        EXPECT_TRUE(Contains(rtsp.setup.text, "CSeq 2 to 127.0.0.1")) << rtsp.setup.text;
    }
}

TEST(RtspClientScripted, InterleavedFramesReachTheirSubsession) {
    std::string frames;
    for (uint16_t i = 0; i < 5; ++i) frames += RtpFrame(0, 96, i, "video" + std::to_string(i));
    frames += RtpFrame(1, 200, 0, "rtcp") + RtpFrame(4, 96, 0, "nobody");
    ScriptedRtspServer server({SdpAnswer(kTwoMedia),
                               "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nSession: s1\r\n"
                               "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n\r\n",
                               kOk + frames + RtpFrame(0, 96, 5, "late") + "RTSP/1.0 200 OK\r\nCSeq: 77\r\n\r\n"});
    LoopHarness loop;
    SetUpClient rtsp(loop, server.Url(), RtspTransport::Interleaved);
    ASSERT_EQ(rtsp.setup.code, 0) << rtsp.setup.text;
    MediaSubsession& video = rtsp.Video();
    EXPECT_TRUE(video.RtpSourceOf()->Interface().UsesTcp());
    CountingSink sink(loop.env);
    ASSERT_TRUE(sink.StartPlaying(*video.ReadSource(), nullptr));
    Answer play;
    rtsp.client->SendPlayCommand(*rtsp.session, Into(play));
    ASSERT_TRUE(loop.RunUntil([&] { return play.done && sink.frames == 6; })) << sink.frames;
    EXPECT_EQ(std::string(sink.lastFrame.begin(), sink.lastFrame.end()), "late");
    EXPECT_TRUE(Contains(server.Requests()[1], "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"));
}

TEST(RtspClientScripted, GivesUpWhenTheSameDigestChallengeComesBack) {
    const std::string challenge =
        "RTSP/1.0 401 Unauthorized\r\nCSeq: {cseq}\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\n\r\n";
    ScriptedRtspServer server({challenge, challenge, challenge});
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url("user:wrong@"));
    Answer options;
    client->SendOptionsCommand(Into(options));
    ASSERT_TRUE(loop.RunUntil([&] { return options.done; }));
    EXPECT_EQ(options.code, 401);
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(Contains(requests[0], "Authorization"));
    EXPECT_TRUE(Contains(requests[1], "CSeq: 2\r\nAuthorization: Digest username=\"user\", realm=\"r\", nonce=\"n\""))
        << requests[1];
}

TEST(RtspClientScripted, AnswersTheServersOwnRequests) {
    ScriptedRtspServer server({"GET_PARAMETER rtsp://127.0.0.1/test RTSP/1.0\r\nCSeq: 77\r\n\r\n" + kOk, "SILENT"});
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url());
    Answer options;
    client->SendOptionsCommand(Into(options));
    ASSERT_TRUE(loop.RunUntil([&] { return options.done && server.Requests().size() == 2; }));
    EXPECT_EQ(options.code, 0);
    EXPECT_EQ(server.Requests()[1], "RTSP/1.0 405 Method Not Allowed\r\nCSeq: 77\r\n\r\n");
}

TEST(RtspClientScripted, ARefusedConnectionIsReportedFromTheLoop) {
    uint16_t port;
    {
        ScriptedRtspServer closed({});
        port = closed.Port();
    }
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, "rtsp://127.0.0.1:" + std::to_string(port) + "/x");
    Answer options;
    EXPECT_EQ(client->SendOptionsCommand(Into(options)), 1u);
    EXPECT_FALSE(options.done);  // never from inside the send
    ASSERT_TRUE(loop.RunUntil([&] { return options.done; }));
    EXPECT_EQ(options.code, -ECONNREFUSED) << options.text;
    EXPECT_TRUE(Contains(options.text, "CSeq 1 to 127.0.0.1:" + std::to_string(port))) << options.text;
}

TEST(RtspClientScripted, AHandlerMayDestroyTheClient) {
    ScriptedRtspServer server({kOk + kOk});
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url());
    int calls = 0;
    client->SendOptionsCommand([&](RtspClient&, int, const std::string&) {
        ++calls;
        client.reset();
    });
    client->SendOptionsCommand([&](RtspClient&, int, const std::string&) { ++calls; });
    loop.RunUntil([&] { return !client; }, 5000);
    for (int i = 0; i < 20; ++i) loop.scheduler.SingleStep(1000);
    EXPECT_EQ(calls, 1);
}

TEST(RtpInterface, ReadsFramesFromABackConnectConnection) {
    LoopHarness loop;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    SimpleRtpSource source(loop.env, nullptr, 96, 90000, "video/H264");
    source.Interface().SetStreamSocket(UniqueFd(pair[0]), 2);
    CountingSink sink(loop.env);
    ASSERT_TRUE(sink.StartPlaying(source, nullptr));
    // An empty frame of our channel carries no packet and is passed over.
    std::string bytes = RtpFrame(2, 96, 1, "first") + RtpFrame(3, 200, 0, "rtcp") + std::string("$\x02\0\0", 4) +
                        RtpFrame(2, 96, 2, std::string(3000, 'p'));
    // Sent in small pieces, as TCP may deliver them.
    for (size_t at = 0; at < bytes.size(); at += 700) {
        std::string piece = bytes.substr(at, 700);
        ASSERT_EQ(send(pair[1], piece.data(), piece.size(), 0), static_cast<ssize_t>(piece.size()));
        for (int i = 0; i < 3; ++i) loop.scheduler.SingleStep(1000);
    }
    ASSERT_TRUE(loop.RunUntil([&] { return sink.frames == 2; }, 3000)) << sink.frames;
    EXPECT_EQ(sink.lastFrame.size(), 3000u);
    // Anything but a "$" frame ends the connection.
    ASSERT_EQ(send(pair[1], "junk", 4, 0), 4);
    loop.RunUntil([&] { return source.Interface().StreamSocket() < 0; }, 3000);
    EXPECT_LT(source.Interface().StreamSocket(), 0);
    close(pair[1]);
}

}  // namespace
}  // namespace rtsp

namespace rtsp {
namespace {

TEST(RtspClientScripted, RefusesRequestsBeyondItsCapWhileNothingIsAnswered) {
    ScriptedRtspServer server({"SILENT"});
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url());
    for (size_t i = 0; i < RtspClient::kMaxPendingRequests; ++i) EXPECT_NE(client->SendOptionsCommand(nullptr), 0u);
    EXPECT_EQ(client->SendOptionsCommand(nullptr), 0u);
    EXPECT_NE(std::string(loop.env.GetResultMsg()).find("requests wait for an answer"), std::string::npos);
}

TEST(RtpInterface, KeepsABoundedQueueOfTcpPackets) {
    LoopHarness loop;
    RtpInterface rtp(loop.env, nullptr);
    auto channels = std::make_shared<InterleavedChannels>();
    rtp.SetInterleavedChannel(channels, 4);
    ASSERT_EQ(channels->Find(4), &rtp);
    std::vector<uint8_t> packet(100);
    for (size_t i = 0; i < RtpInterface::kMaxQueuedPackets + 10; ++i) {
        packet[0] = static_cast<uint8_t>(i);
        rtp.DeliverTcpPacket(packet.data(), packet.size());
    }
    EXPECT_EQ(rtp.DroppedPackets(), 10u);
    std::vector<uint8_t> big(60000);
    rtp.DeliverTcpPacket(big.data(), big.size());  // the queue is full: dropped as well
    EXPECT_EQ(rtp.DroppedPackets(), 11u);
    uint8_t buffer[50];
    unsigned bytesRead = 0;
    sockaddr_in from{};
    bool incomplete = true;
    ASSERT_TRUE(rtp.HandleRead(buffer, sizeof buffer, bytesRead, from, incomplete));
    EXPECT_EQ(bytesRead, 50u);  // cut to the reader's buffer
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(incomplete);
    for (size_t i = 1; i < RtpInterface::kMaxQueuedPackets; ++i)
        ASSERT_TRUE(rtp.HandleRead(buffer, sizeof buffer, bytesRead, from, incomplete));
    ASSERT_TRUE(rtp.HandleRead(buffer, sizeof buffer, bytesRead, from, incomplete));
    EXPECT_EQ(bytesRead, 0u);  // empty
    // Either side may go first: an interface gone leaves no stale receiver behind.
    {
        RtpInterface other(loop.env, nullptr);
        other.SetInterleavedChannel(channels, 6);
    }
    EXPECT_EQ(channels->Find(6), nullptr);
}

}  // namespace
}  // namespace rtsp

namespace rtsp {
namespace {

TEST(RtspClientScripted, OpensANewConnectionAfterTheServerClosedTheLastOne) {
    ScriptedRtspServer server({"CLOSE", kOk});
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url());
    Answer first;
    Answer second;
    client->SendOptionsCommand([&](RtspClient& self, int code, const std::string& text) {
        Into(first)(self, code, text);
        self.SendOptionsCommand(Into(second));  // from inside the failure of the old connection
    });
    ASSERT_TRUE(loop.RunUntil([&] { return second.done; }));
    EXPECT_EQ(first.code, -ECONNRESET) << first.text;
    EXPECT_EQ(second.code, 0) << second.text;
    EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
}  // namespace rtsp
