// A session against scripted servers on simulated time: command time-outs of blocking
// and non-blocking set-ups, the keep-alive before the server's time-out, a connection
// lost while playing; and the back-connect transport fed by a TCP connection of our own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/UniqueFd.h"
#include "rtsp/TaskScheduler.h"
#include "rtsp/UsageEnvironment.h"
#include "rtsp/tests/ScriptedRtspServer.h"
#include "stream/session/ZMediaSession.h"
#include "stream/session/ZMediaSubsession.h"
#include "stream/session/ZRTSPSession.h"
#include "stream/sinks/ZGenericFrameSink.h"
#include "stream/sinks/ZH264FrameVideoSink.h"
#include "stream/tests/StreamCollector.h"
#include "tests/support/peers/LoopbackPort.h"

namespace {

using Bytes = std::vector<uint8_t>;

UniqueFd ListenOnLoopback(uint16_t& port) {
    UniqueFd fd(socket(AF_INET, SOCK_STREAM, 0));
    port = BindLoopback(fd.get(), 4);
    return fd;
}

UniqueFd ConnectTo(uint16_t port) {
    UniqueFd fd(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_EQ(connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

void Steps(rtsp::TaskScheduler& scheduler, int count) {
    for (int i = 0; i < count; ++i) scheduler.SingleStep(5000);
}

TEST(ZRTSPSession, UnansweredOptionsTimesOutAfterEightSeconds) {
    uint16_t port = 0;
    UniqueFd silent = ListenOnLoopback(port);  // accepts, never answers
    SimulatedClock clock;
    rtsp::TaskScheduler scheduler(clock);
    rtsp::UsageEnvironment env(scheduler);
    StreamCollector events;
    int32_t completed = 0, phase = 0;
    ZRTSPSession session(env);
    session.SetCallbacks(1, nullptr, nullptr, &StreamCollector::OnEvent, &events);
    ASSERT_EQ(session.Setup(
                  "rtsp://127.0.0.1:" + std::to_string(port) + "/x", rtsp::RtspTransport::Udp,
                  [&](int32_t result, int32_t p) {
                      completed = result;
                      phase = p;
                  },
                  false),
              ZRTSPSession::kPending);
    Steps(scheduler, 5);
    clock.Advance(7990);
    Steps(scheduler, 3);
    EXPECT_TRUE(events.Events().empty());
    EXPECT_EQ(completed, 0);
    clock.Advance(20);
    Steps(scheduler, 3);
    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_EQ(events.Events()[0], 0xFFFF1001u);
    EXPECT_EQ(completed, ZSTREAM_ERR_SETUP);
    EXPECT_EQ(phase, ZRTSPSession::kPhaseSetup);
    EXPECT_EQ(session.State(), ZRTSPSession::kClosed);
}

// Serves the loop until `done` holds; false after 10 s of real time.
bool RunUntil(rtsp::TaskScheduler& scheduler, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        scheduler.SingleStep(2000);
    }
    return true;
}

const char kVideoSdp[] =
    "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=test\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";

const std::string kOk = "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n\r\n";

std::string SdpAnswer() {
    return "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nContent-Type: application/sdp\r\nContent-Length: " +
           std::to_string(std::strlen(kVideoSdp)) + "\r\n\r\n" + kVideoSdp;
}

std::string SetupAnswer(const std::string& sessionParameters = "") {
    return "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nSession: s1" + sessionParameters +
           "\r\nTransport: RTP/AVP;unicast;client_port=1-2\r\n\r\n";
}

// The replies, then a wait that keeps the connection open.
std::vector<std::string> ThenWait(std::vector<std::string> replies) {
    replies.push_back("SILENT");
    return replies;
}

// A session on simulated time against a scripted server.
struct ScriptedSession {
    explicit ScriptedSession(std::vector<std::string> replies) : server(ThenWait(std::move(replies))) {
        session.SetCallbacks(1, nullptr, nullptr, &StreamCollector::OnEvent, &events);
    }
    bool SetUp(bool nonBlocking) {
        int32_t result = session.Setup(server.Url(), rtsp::RtspTransport::Udp, nullptr, nonBlocking);
        return result == (nonBlocking ? 0 : ZRTSPSession::kPending);
    }
    rtsp::ScriptedRtspServer server;
    SimulatedClock clock;
    rtsp::TaskScheduler scheduler{clock};
    rtsp::UsageEnvironment env{scheduler};
    StreamCollector events;
    ZRTSPSession session{env};
};

TEST(ZRTSPSession, NonBlockingSetUpsTimeOutAfterEightSecondsLikeBlockingOnes) {
    const struct {
        std::vector<std::string> replies;
        uint32_t event;
        size_t requests;  // sent when the silent one is waiting
    } cases[] = {
        {{"SILENT"}, 0xFFFF1001, 1},
        {{kOk, "SILENT"}, 0xFFFF1002, 2},
        {{kOk, SdpAnswer(), "SILENT"}, 0xFFFF1003, 3},
    };
    for (const auto& entry : cases) {
        for (bool nonBlocking : {true, false}) {
            ScriptedSession s(entry.replies);
            int hookCalls = 0;
            bool hookOk = true;
            s.session.SetSetupDoneHook([&](bool ok) {
                ++hookCalls;
                hookOk = ok;
            });
            ASSERT_TRUE(s.SetUp(nonBlocking));
            ASSERT_TRUE(RunUntil(s.scheduler, [&] { return s.server.Requests().size() == entry.requests; }));
            Steps(s.scheduler, 5);
            s.clock.Advance(7990);
            Steps(s.scheduler, 5);
            EXPECT_TRUE(s.events.Events().empty()) << std::hex << entry.event;
            s.clock.Advance(20);
            ASSERT_TRUE(RunUntil(s.scheduler, [&] { return !s.events.Events().empty(); })) << std::hex << entry.event;
            EXPECT_EQ(s.events.Events(), std::vector<uint32_t>{entry.event});
            EXPECT_EQ(s.session.State(), ZRTSPSession::kClosed);
            // A non-blocking owner learns that the set-up has ended, so its queued requests go.
            EXPECT_EQ(hookCalls, nonBlocking ? 1 : 0);
            EXPECT_FALSE(hookOk && nonBlocking);
        }
    }
}

TEST(ZRTSPSession, NonBlockingPlayTimesOutAndLeavesTheSessionSetUp) {
    ScriptedSession s({kOk, SdpAnswer(), SetupAnswer(), "SILENT"});
    ASSERT_TRUE(s.SetUp(true));
    ASSERT_TRUE(RunUntil(s.scheduler, [&] { return s.session.State() == ZRTSPSession::kSetUp; }));
    EXPECT_EQ(s.session.Play(0, 0, nullptr), 0);
    ASSERT_TRUE(RunUntil(s.scheduler, [&] { return s.server.Requests().size() == 4; }));
    s.clock.Advance(8000);
    ASSERT_TRUE(RunUntil(s.scheduler, [&] { return s.events.Events().size() == 2; }));
    EXPECT_EQ(s.events.Events()[1], 0xFFFF1004u);
    EXPECT_EQ(s.session.State(), ZRTSPSession::kSetUp);
}

TEST(ZRTSPSession, KeepAliveLeavesBeforeTheServersSessionTimeOut) {
    EXPECT_EQ(ZRTSPSession::KeepAliveIntervalMs(30), 25000u);
    EXPECT_EQ(ZRTSPSession::KeepAliveIntervalMs(11), 6000u);
    EXPECT_EQ(ZRTSPSession::KeepAliveIntervalMs(10), 5000u);
    EXPECT_EQ(ZRTSPSession::KeepAliveIntervalMs(1), 500u);
    EXPECT_EQ(ZRTSPSession::KeepAliveIntervalMs(0), 55000u);  // none given: RTSP's 60 s

    const struct {
        const char* parameters;
        uint32_t firstKeepAliveMs;
    } cases[] = {{";timeout=30", 25000}, {";timeout=8", 4000}, {"", 55000}};
    for (const auto& entry : cases) {
        ScriptedSession s({kOk, SdpAnswer(), SetupAnswer(entry.parameters), kOk, kOk, kOk, "SILENT"});
        ASSERT_TRUE(s.SetUp(false));
        ASSERT_TRUE(RunUntil(s.scheduler, [&] { return s.session.State() == ZRTSPSession::kSetUp; }));
        ASSERT_EQ(s.session.Play(0, 0, nullptr), ZRTSPSession::kPending);
        ASSERT_TRUE(RunUntil(s.scheduler, [&] { return s.session.State() == ZRTSPSession::kPlaying; }));
        EXPECT_TRUE(s.server.Requests()[3].find("Range: npt=0.000-\r\n") != std::string::npos)
            << s.server.Requests()[3];
        for (int round = 0; round < 2; ++round) {
            s.clock.Advance(entry.firstKeepAliveMs - 10);
            Steps(s.scheduler, 5);
            EXPECT_EQ(s.server.Requests().size(), 4u + round) << entry.parameters;
            s.clock.Advance(10);
            ASSERT_TRUE(RunUntil(s.scheduler, [&] { return s.server.Requests().size() == 5u + round; }))
                << entry.parameters;
            const std::string keepAlive = s.server.Requests().back();
            EXPECT_EQ(keepAlive.compare(0, 8, "OPTIONS "), 0) << keepAlive;
            EXPECT_NE(keepAlive.find("Session: s1\r\n"), std::string::npos) << keepAlive;
        }
    }
}

TEST(ZRTSPSession, AConnectionLostWhilePlayingIsReportedOnce) {
    const struct {
        std::vector<std::string> replies;
        bool play;
        std::vector<uint32_t> events;
    } cases[] = {
        // Dropped right after the PLAY answer: the play failed as far as the caller is concerned.
        {{kOk, SdpAnswer(), SetupAnswer(), kOk + "<CLOSE>"}, true, {0xFFFF2003, 0xFFFF2004, 0xFFFF0004}},
        // Dropped instead of answering: the request in flight reports it, once.
        {{kOk, SdpAnswer(), SetupAnswer(), "CLOSE"}, true, {0xFFFF2003, 0xFFFF0004}},
        {{kOk, "CLOSE"}, false, {0xFFFF0002}},
    };
    for (const auto& entry : cases) {
        ScriptedSession s(entry.replies);
        ASSERT_TRUE(s.SetUp(false));
        ASSERT_TRUE(RunUntil(s.scheduler, [&] { return s.session.State() != ZRTSPSession::kSettingUp; }));
        if (entry.play) s.session.Play(0, 0, nullptr);
        ASSERT_TRUE(RunUntil(s.scheduler, [&] { return s.events.Events().size() >= entry.events.size(); }));
        Steps(s.scheduler, 10);
        EXPECT_EQ(s.events.Events(), entry.events);
        if (entry.events.back() == 0xFFFF0004 && entry.events.size() == 3) {
            EXPECT_EQ(s.session.State(), ZRTSPSession::kClosed);
            EXPECT_NE(s.events.EventTexts().back().find("connection closed by 127.0.0.1"), std::string::npos)
                << s.events.EventTexts().back();
        }
    }
}

TEST(ZFrameSink, ABufferNeverGrowsPastTheFrameCap) {
    rtsp::TaskScheduler scheduler;
    rtsp::UsageEnvironment env(scheduler);
    ZH264FrameVideoSink sink(env, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(sink.GrowBuffer(ZFrameSink::kMaxFramePayload + 1), nullptr);
    EXPECT_EQ(sink.GrowBuffer(0xFFFFFFFFu), nullptr);  // a length word from a header extension
    uint8_t* grown = sink.GrowBuffer(3u << 20);
    ASSERT_NE(grown, nullptr);
    grown[(3u << 20) - 1] = 1;  // the whole area is there
    EXPECT_EQ(sink.Header().magic, kZFrameMagic);
}

const char kSdp[] =
    "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=test\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";

// `value` as `bytes` big-endian bytes at the end of `out`.
void AppendBigEndian(Bytes& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// An RTP header of payload type 96 and SSRC 01020304; the extension bit set when `extended`.
Bytes RtpHeader(uint16_t seq, uint32_t ts, bool marker, bool extended) {
    Bytes b = {uint8_t(extended ? 0x90 : 0x80), uint8_t((marker ? 0x80 : 0) | 96)};
    AppendBigEndian(b, seq, 2);
    AppendBigEndian(b, ts, 4);
    AppendBigEndian(b, 0x01020304, 4);
    return b;
}

Bytes Rtp(uint16_t seq, uint32_t ts, const Bytes& payload) {
    Bytes b = RtpHeader(seq, ts, true, false);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes Interleaved(const Bytes& packet) {
    Bytes b = {'$', 0, uint8_t(packet.size() >> 8), uint8_t(packet.size())};
    b.insert(b.end(), packet.begin(), packet.end());
    return b;
}

// A back-connect session of `sdp` whose one subsession listens for the server
// at `server`; null when it cannot.
ZMediaSubsession* ListenForServer(std::unique_ptr<ZMediaSession>& session, rtsp::UsageEnvironment& env, const char* sdp,
                                  const int32_t* option, const char* server) {
    session = ZMediaSession::CreateNew(env, sdp, rtsp::RtspTransport::BackConnect, option, server);
    if (!session) return nullptr;
    auto* subsession = static_cast<ZMediaSubsession*>(session->Subsessions().front().get());
    return subsession->InitiateWithTransport(rtsp::RtspTransport::BackConnect) ? subsession : nullptr;
}

// An event loop with a back-connect session that listens for the server at
// 127.0.0.1; the frames of the sink that plays on it go to `frames`.
struct BackConnectLoop {
    rtsp::TaskScheduler scheduler;
    rtsp::UsageEnvironment env{scheduler};
    int32_t option = 1;
    std::unique_ptr<ZMediaSession> session;
    StreamCollector frames;

    // Starts `sink` on a session of `sdp`; the server's connection to it once
    // the loop took it (none when the session or the sink does not start).
    template <class Sink>
    UniqueFd Play(const char* sdp, std::unique_ptr<Sink> sink) {
        ZMediaSubsession* subsession = ListenForServer(session, env, sdp, &option, "127.0.0.1");
        if (!subsession) return {};
        Sink* started = sink.get();
        subsession->SetSink(std::move(sink));
        if (subsession->FrameSource() == nullptr || !started->StartPlaying(*subsession->FrameSource(), [] {}))
            return {};
        UniqueFd server = ConnectTo(subsession->ClientPortNum());
        Steps(scheduler, 5);
        return server;
    }
};

// The server sends the packets, interleaved on its connection, and the loop takes them.
void SendInterleaved(rtsp::TaskScheduler& scheduler, const UniqueFd& server, const std::vector<Bytes>& packets) {
    Bytes stream;
    for (const Bytes& packet : packets) {
        Bytes framed = Interleaved(packet);
        stream.insert(stream.end(), framed.begin(), framed.end());
    }
    ASSERT_EQ(send(server.get(), stream.data(), stream.size(), 0), static_cast<ssize_t>(stream.size()));
    Steps(scheduler, 20);
}

TEST(ZRTSPSession, BackConnectTakesOnlyTheServersConnection) {
    BackConnectLoop loop;

    // A listener that waits for another server refuses us.
    std::unique_ptr<ZMediaSession> foreign;
    ZMediaSubsession* refusing = ListenForServer(foreign, loop.env, kSdp, &loop.option, "10.9.8.7");
    ASSERT_NE(refusing, nullptr);
    UniqueFd refused = ConnectTo(refusing->ClientPortNum());
    Steps(loop.scheduler, 5);
    char byte;
    EXPECT_EQ(recv(refused.get(), &byte, 1, 0), 0);  // closed at once

    UniqueFd server = loop.Play(kSdp, std::make_unique<ZH264FrameVideoSink>(loop.env, 5, &StreamCollector::OnFrame,
                                                                            &loop.frames, &loop.option));
    ASSERT_GE(server.get(), 0);

    const Bytes slice = {0x41, 0x9a, 0x02};
    ASSERT_NO_FATAL_FAILURE(SendInterleaved(loop.scheduler, server,
                                            {Rtp(1, 3000, slice), Rtp(2, 6000, Bytes(16000, 0x41)), Rtp(3, 9000, slice),
                                             Rtp(4, 12000, slice), Rtp(5, 15000, slice)}));
    // The packet longer than the packet buffer is skipped, never cut into a frame;
    // the frame around the gap it leaves is dropped.
    auto got = loop.frames.Frames();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, (Bytes{0, 0, 0, 1, 0x41, 0x9a, 0x02}));
    EXPECT_EQ(got[0].header.microseconds, 133000u);  // ts 12000
}

// An RTP packet with the maker's header extension: frame type, a 16-bit word
// (the generic media format number), frame number and frame length.
Bytes ExtendedRtp(uint16_t seq, uint32_t ts, bool marker, uint8_t frameType, uint16_t word, uint32_t number,
                  uint32_t length, const Bytes& payload) {
    Bytes b = RtpHeader(seq, ts, marker, true);
    // The extension: its profile word carries the frame type, then 3 words of length.
    b.insert(b.end(), {uint8_t(0x40 | frameType << 2), 0, 0, 3});
    AppendBigEndian(b, word, 2);
    AppendBigEndian(b, 0, 2);
    AppendBigEndian(b, number, 4);
    AppendBigEndian(b, length, 4);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

const char kGenericSdp[] =
    "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=test\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 ZPF-GENERIC/90000\r\na=control:track1\r\n";

// The frame number, type and media format a generic stream's packets carry
// reach the caller's header with the frame, through the real source and sink.
TEST(ZFrameSink, AFramesFactsTravelWithItToTheCaller) {
    BackConnectLoop loop;
    UniqueFd server = loop.Play(
        kGenericSdp, std::make_unique<ZGenericFrameSink>(loop.env, 5, &StreamCollector::OnFrame, &loop.frames));
    ASSERT_GE(server.get(), 0);

    // Two frames of two fragments each; the device's 20 trailing bytes follow the payload.
    std::vector<Bytes> packets;
    for (uint8_t number : {7, 8}) {
        const uint16_t seq = static_cast<uint16_t>(number * 2);
        const uint32_t ts = number * 3000u;
        Bytes first = {0xAA, number, 2, 1};
        first.insert(first.end(), 24, number);
        Bytes second = {0xAA, number, 2, 2};
        second.insert(second.end(), 16, 0xEE);
        packets.push_back(ExtendedRtp(seq, ts, false, 6, 33, number, 20, first));
        packets.push_back(ExtendedRtp(seq + 1, ts, true, 6, 33, number, 20, second));
    }
    ASSERT_NO_FATAL_FAILURE(SendInterleaved(loop.scheduler, server, packets));

    auto got = loop.frames.Frames();
    ASSERT_EQ(got.size(), 2u);
    for (size_t i = 0; i < got.size(); ++i) {
        const uint32_t number = 7 + static_cast<uint32_t>(i);
        EXPECT_EQ(got[i].header.frameNumber, number);
        EXPECT_EQ(got[i].header.frameType, 6u);
        EXPECT_EQ(got[i].header.codec, kZFrameCodecGeneric);
        EXPECT_EQ(got[i].header.width, 33u);
        EXPECT_EQ(got[i].header.seconds * 1000000u + got[i].header.microseconds, number * 3000u / 90u * 1000u);
        EXPECT_EQ(got[i].payload, Bytes(20, static_cast<uint8_t>(number)));
    }
}

}  // namespace
