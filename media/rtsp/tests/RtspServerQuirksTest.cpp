// The client against scripted peers that do what real servers and cameras do: answers
// without CSeq, PLAY ranges, receiver reports, empty "$" frames, and a server that sends
// requests without ever reading our answers.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "rtsp/MediaSession.h"
#include "rtsp/RtspClient.h"
#include "rtsp/UdpSocket.h"
#include "rtsp/tests/RtspTestHarness.h"
#include "rtsp/tests/ScriptedRtspServer.h"

namespace rtsp {
namespace {

const std::string kOneVideo =
    "v=0\r\ns=x\r\na=control:*\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";

uint32_t Read32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// Checks one compound RTCP packet: a receiver report from `ssrc` with `blocks` report
// blocks, then our CNAME.
void ExpectReceiverReport(const std::string& packet, uint32_t ssrc, int blocks) {
    size_t reportBytes = 8 + 24 * static_cast<size_t>(blocks);
    ASSERT_GE(packet.size(), reportBytes + 12);
    EXPECT_EQ(uint8_t(packet[0]), 0x80 | blocks);
    EXPECT_EQ(uint8_t(packet[1]), 201);
    EXPECT_EQ((uint8_t(packet[2]) << 8 | uint8_t(packet[3])) * 4u + 4, reportBytes);
    EXPECT_EQ(Read32(packet, 4), ssrc);
    EXPECT_EQ(uint8_t(packet[reportBytes]), 0x81);
    EXPECT_EQ(uint8_t(packet[reportBytes + 1]), 202);
    EXPECT_EQ(Read32(packet, reportBytes + 4), ssrc);
    EXPECT_EQ(packet[reportBytes + 8], 1);  // CNAME
    EXPECT_EQ(packet.substr(reportBytes + 10, 5), "zevo@");
    EXPECT_EQ(packet.size() % 4, 0u);
}

TEST(RtspServerQuirks, A401WithoutCSeqIsAnsweredWithCredentials) {
    // VLC's RTSP output: its 401 has no CSeq, its later answers say "Cseq".
    ScriptedRtspServer server({"RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"VLC stream\"\r\n\r\n",
                               "RTSP/1.0 200 OK\r\nCseq: {cseq}\r\nPublic: OPTIONS\r\n\r\n", "SILENT"});
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url("user:pass@"));
    Answer options;
    client->SendOptionsCommand(Into(options));
    ASSERT_TRUE(loop.RunUntil([&] { return options.done; }));
    EXPECT_EQ(options.code, 0) << options.text;
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(Contains(requests[0], "Authorization"));
    EXPECT_TRUE(Contains(requests[1], "CSeq: 2\r\nAuthorization: Basic dXNlcjpwYXNz\r\n")) << requests[1];
}

TEST(RtspServerQuirks, AnAnswerWithoutCSeqSettlesTheOldestRequest) {
    ScriptedRtspServer server(
        {"SILENT", "RTSP/1.0 200 OK\r\nServer: camera\r\n\r\nRTSP/1.0 404 Not Found\r\nCSeq: 2\r\n\r\n", "SILENT"});
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url());
    Answer first;
    Answer second;
    client->SendOptionsCommand(Into(first));
    client->SendOptionsCommand(Into(second));
    ASSERT_TRUE(loop.RunUntil([&] { return first.done && second.done; }));
    EXPECT_EQ(first.code, 0) << first.text;
    EXPECT_EQ(second.code, 404) << second.text;
    EXPECT_EQ(client->PendingRequestCount(), 0u);
}

TEST(RtspServerQuirks, PlaySendsAnOpenRangeUnlessItHasARealEnd) {
    const struct {
        double start;
        double end;
        const char* range;
    } cases[] = {
        {0, 0, "Range: npt=0.000-\r\n"}, {5, 0, "Range: npt=5.000-\r\n"},  {5, 5, "Range: npt=5.000-\r\n"},
        {5, 3, "Range: npt=5.000-\r\n"}, {0, -1, "Range: npt=0.000-\r\n"}, {2.5, 10, "Range: npt=2.500-10.000\r\n"},
    };
    std::vector<std::string> replies(std::size(cases) + 1, kOk);
    replies.push_back("SILENT");
    ScriptedRtspServer server(replies);
    LoopHarness loop;
    auto client = RtspClient::CreateNew(loop.env, server.Url());
    auto session = MediaSession::CreateNew(loop.env, kOneVideo);
    ASSERT_TRUE(session);
    std::vector<Answer> answers(std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        client->SendPlayCommand(*session, Into(answers[i]), cases[i].start, cases[i].end);
    client->SendResumeCommand(*session, Into(answers.back()));
    ASSERT_TRUE(loop.RunUntil([&] { return answers.back().done; }));
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), answers.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(Contains(requests[i], cases[i].range)) << requests[i];
        EXPECT_EQ(answers[i].code, 0);
    }
    // A resume goes on where the server paused.
    EXPECT_TRUE(Contains(requests.back(), "PLAY ")) << requests.back();
    EXPECT_FALSE(Contains(requests.back(), "Range:")) << requests.back();
}

TEST(RtspServerQuirks, ReceiverReportsGoToTheServersRtcpPortEveryFiveSeconds) {
    UdpSocket serverRtcp(0);
    ASSERT_TRUE(serverRtcp.Valid());
    ScriptedRtspServer server({SdpAnswer(kOneVideo),
                               "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nSession: s1\r\n"
                               "Transport: RTP/AVP;unicast;client_port=1-2;server_port=6000-" +
                                   std::to_string(serverRtcp.Port()) + "\r\n\r\n",
                               "SILENT"});
    SimulatedClock clock;
    LoopHarness loop(clock);
    SetUpClient rtsp(loop, server.Url(), RtspTransport::Udp);
    ASSERT_EQ(rtsp.setup.code, 0) << rtsp.setup.text;
    uint32_t ssrc = rtsp.Video().RtpSourceOf()->Interface().OwnSsrc();
    auto receive = [&](int waitMs) {
        pollfd entry{serverRtcp.Fd(), POLLIN, 0};
        if (poll(&entry, 1, waitMs) != 1) return std::string();
        char buffer[1500];
        ssize_t got = recv(serverRtcp.Fd(), buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
    };
    for (int report = 0; report < 2; ++report) {
        clock.Advance(4990);
        for (int i = 0; i < 5; ++i) loop.scheduler.SingleStep(1000);
        EXPECT_EQ(receive(0), "") << "report " << report << " came early";
        clock.Advance(10);
        for (int i = 0; i < 5; ++i) loop.scheduler.SingleStep(1000);
        std::string packet = receive(5000);
        ExpectReceiverReport(packet, ssrc, 0);  // nothing received yet: no report block
    }
}

TEST(RtspServerQuirks, ReceiverReportsGoOnTheOddInterleavedChannel) {
    std::string frames =
        RtpFrame(0, 96, 10, "a") + RtpFrame(0, 96, 11, "b") + std::string("$\0\0\0", 4) + RtpFrame(0, 96, 13, "d");
    ScriptedRtspServer server({SdpAnswer(kOneVideo),
                               "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nSession: s1\r\n"
                               "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n\r\n",
                               kOk + frames, "SILENT"});
    SimulatedClock clock;
    LoopHarness loop(clock);
    SetUpClient rtsp(loop, server.Url(), RtspTransport::Interleaved);
    ASSERT_EQ(rtsp.setup.code, 0) << rtsp.setup.text;
    MediaSubsession& video = rtsp.Video();
    CountingSink sink(loop.env);
    ASSERT_TRUE(sink.StartPlaying(*video.ReadSource(), nullptr));
    Answer play;
    rtsp.client->SendPlayCommand(*rtsp.session, Into(play));
    // The empty "$" frame carries no packet and is passed over.
    ASSERT_TRUE(loop.RunUntil([&] { return play.done && sink.frames == 3; })) << sink.frames;
    EXPECT_EQ(std::string(sink.lastFrame.begin(), sink.lastFrame.end()), "d");
    clock.Advance(5000);
    ASSERT_TRUE(loop.RunUntil([&] { return !server.Frames().empty(); }));
    std::string frame = server.Frames()[0];
    EXPECT_EQ(frame[1], 1);  // the RTCP channel of interleaved=0-1
    std::string packet = frame.substr(4);
    ExpectReceiverReport(packet, video.RtpSourceOf()->Interface().OwnSsrc(), 1);
    EXPECT_EQ(Read32(packet, 8), 2u);              // the sender's SSRC
    EXPECT_EQ(Read32(packet, 12) & 0xFFFFFF, 1u);  // packet 12 never came
    EXPECT_EQ(Read32(packet, 16), 13u);            // the highest sequence number seen
}

TEST(RtspServerQuirks, AServerThatNeverReadsOurAnswersLosesTheConnection) {
    // The server's receive buffer is small, and it sends requests for ever without reading.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::atomic<int> connection{-1};
    std::thread flood([&] {
        int fd = accept(listener, nullptr, nullptr);
        connection = fd;
        std::string requests;
        for (int i = 0; i < 1000; ++i) {
            requests += "GET_PARAMETER rtsp://127.0.0.1/test RTSP/1.0\r\nCSeq: " + std::to_string(i) + "\r\n\r\n";
        }
        // At most 256 MB, far more than any buffer between us holds.
        for (size_t sent = 0; fd >= 0 && sent < (256u << 20); sent += requests.size()) {
            if (send(fd, requests.data(), requests.size(), MSG_NOSIGNAL) < 0) break;
        }
    });
    LoopHarness loop;
    auto client =
        RtspClient::CreateNew(loop.env, "rtsp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/test");
    int lostCode = 0;
    std::string lostReason;
    client->SetConnectionLostHandler([&](int code, const std::string& reason) {
        lostCode = code;
        lostReason = reason;
    });
    Answer options;
    client->SendOptionsCommand(Into(options));
    bool dropped = loop.RunUntil([&] { return options.done && lostCode != 0; }, 60000);
    shutdown(listener, SHUT_RDWR);  // lets a flood thread still in accept go
    if (connection >= 0) shutdown(connection, SHUT_RDWR);
    flood.join();
    close(listener);
    if (connection >= 0) close(connection);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(options.code, -ENOBUFS) << options.text;
    EXPECT_TRUE(Contains(options.text, "does not read our answers")) << options.text;
    EXPECT_EQ(lostCode, -ENOBUFS);
}

}  // namespace
}  // namespace rtsp
