// kolstream against the real GStreamer RTSP server, and its frames against
// what ffmpeg receives from the same server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RtspTestServer.h"
#include "VlcRtspServer.h"
#include "codec/H264Sps.h"
#include "common/ModulePath.h"
#include "stream/KolStream.h"
#include "stream/tests/StreamCollector.h"
#include "tests/support/peers/LoopbackPort.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kCodecH264 = 11;
constexpr uint32_t kCodecPcma = 21;
constexpr uint32_t kSetupDone = 0xFFFF2003;
constexpr uint32_t kPlayDone = 0xFFFF2004;
constexpr uint32_t kPlayFailed = 0xFFFF0004;

void StartOrFail(RtspTestServer& server) {
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
}

// Runs a command and returns its standard output; fails the test when the
// program is missing.
std::string RunCapture(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
    return output;
}

void RequireProgram(const char* program, const char* package) {
    ASSERT_EQ(access(program, X_OK), 0) << program << " is missing: install the Debian package " << package;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Waits for a child to end, for at most `limit`; past it the child is killed.
// Returns its wait status, or nothing when it had to be killed.
std::optional<int> WaitForChild(pid_t child, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return status;
}

class KolStreamEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        m_server = std::make_unique<RtspTestServer>();
        std::string error;
        if (!m_server->Start(error)) {
            m_startError = error;
            m_server.reset();
        }
    }
    static void TearDownTestSuite() { m_server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(m_server) << m_startError;
        ASSERT_EQ(KolStreamInit(1, 8), 0);
    }
    void TearDown() override { KolStreamUninit(); }

    static ZStreamHandle Open(const std::string& url, int transport, StreamCollector& c) {
        return ZStreamOpenEx(url.c_str(), transport, &StreamCollector::OnFrame, &c, &StreamCollector::OnEvent, &c);
    }
    // Opens `url` into `c` as `h` and plays it until `frames` pictures came.
    static void OpenAndPlay(const std::string& url, int transport, StreamCollector& c, ZStreamHandle& h,
                            size_t frames) {
        h = Open(url, transport, c);
        ASSERT_GT(h, 0);
        ASSERT_EQ(ZStreamControl(h, ZSTREAM_PLAY, nullptr), 0);
        ASSERT_TRUE(c.WaitFrames(frames, kCodecH264));
    }

    static std::unique_ptr<RtspTestServer> m_server;
    static std::string m_startError;
};

std::unique_ptr<RtspTestServer> KolStreamEndToEnd::m_server;
std::string KolStreamEndToEnd::m_startError;

// The events a collector saw, for failure messages.
std::string EventList(StreamCollector& c) {
    std::string list;
    const auto events = c.Events();
    const auto texts = c.EventTexts();
    for (size_t i = 0; i < events.size(); ++i) {
        char code[16];
        snprintf(code, sizeof code, "%08X", events[i]);
        list += std::string(code) + " " + texts[i] + "\n";
    }
    return list;
}

bool StartsWith(const Bytes& bytes, const Bytes& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

TEST_F(KolStreamEndToEnd, BlockingOpenOverUdpDeliversHeaderVideoAndAudio) {
    StreamCollector c;
    ZStreamHandle h = Open(m_server->Url(), ZSTREAM_TRANSPORT_UDP, c);
    ASSERT_GT(h, 0);
    EXPECT_TRUE(c.WaitEvent(kSetupDone, 0));

    std::vector<char> text(4096);
    ZStreamHeaderBuffer header{text.data(), static_cast<int32_t>(text.size())};
    ASSERT_EQ(ZStreamControl(h, ZSTREAM_HEADER, &header), 0);
    EXPECT_EQ(static_cast<size_t>(header.length), strlen(text.data()));
    EXPECT_NE(std::string(text.data()).find("H264"), std::string::npos);
    ZStreamHeaderBuffer small{text.data(), header.length};  // no room for the terminating zero
    EXPECT_EQ(ZStreamControl(h, ZSTREAM_HEADER, &small), ZSTREAM_ERR_TABLE_OR_BUFFER);

    ZStreamMediaInfo info{};
    ASSERT_EQ(ZStreamControl(h, ZSTREAM_MEDIA_INFO, &info), 0);
    EXPECT_EQ(info.codec, 11);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);

    ASSERT_EQ(ZStreamControl(h, ZSTREAM_PLAY, nullptr), 0);
    EXPECT_TRUE(c.WaitEvent(kPlayDone, 0));
    ASSERT_TRUE(c.WaitFrames(30, kCodecH264));
    ASSERT_TRUE(c.WaitFrames(10, kCodecPcma));
    ZStreamClose(h);

    auto video = c.Frames(kCodecH264);
    bool sawKey = false;
    uint32_t number = 0;
    for (const auto& f : video) {
        EXPECT_EQ(f.header.magic, kZFrameMagic);
        EXPECT_EQ(f.length, 32 + f.header.payloadLength);
        EXPECT_TRUE(StartsWith(f.payload, {0, 0, 0, 1}));
        EXPECT_EQ(f.header.frameNumber, ++number);
        if (f.header.frameType == 1) {
            sawKey = true;
            // The server aggregates SPS and PPS; they were split into units of their own.
            Bytes sps = {0, 0, 0, 1, 0x67};
            EXPECT_NE(std::search(f.payload.begin(), f.payload.end(), sps.begin(), sps.end()), f.payload.end());
        } else {
            EXPECT_EQ(f.header.frameType, 2u);
        }
    }
    EXPECT_TRUE(sawKey);
    for (const auto& f : c.Frames(kCodecPcma)) {
        EXPECT_EQ(f.header.frameType, 4u);
        EXPECT_EQ(f.header.payloadLength, 160u);
    }
}

TEST_F(KolStreamEndToEnd, MediaInfoPictureSizeMatchesFfprobe) {
    RequireProgram("/usr/bin/ffprobe", "ffmpeg");
    RtspTestServerOptions options;
    options.width = 352;
    options.height = 200;  // not a whole number of macroblocks: the SPS crops
    options.audio = "none";
    RtspTestServer server(options);
    StartOrFail(server);
    std::string probed = RunCapture(
        "/usr/bin/ffprobe -v error -rtsp_transport tcp -select_streams v:0 "
        "-show_entries stream=width,height -of csv=p=0 " +
        server.Url() + " 2>/dev/null");
    StreamCollector c;
    ZStreamHandle h = Open(server.Url(), ZSTREAM_TRANSPORT_INTERLEAVED, c);
    ASSERT_GT(h, 0);
    ZStreamMediaInfo info{};
    ASSERT_EQ(ZStreamControl(h, ZSTREAM_MEDIA_INFO, &info), 0);
    ZStreamClose(h);
    EXPECT_EQ(std::to_string(info.width) + "," + std::to_string(info.height) + "\n", probed);
}

TEST_F(KolStreamEndToEnd, NonBlockingOpenWithDigestRunsQueuedRequestsThenPlays) {
    RtspTestServerOptions options;
    options.auth = "digest";
    RtspTestServer server(options);
    StartOrFail(server);
    StreamCollector c;
    ZStreamHandle h = ZStreamOpenNoBlock(server.Url(true).c_str(), ZSTREAM_TRANSPORT_INTERLEAVED,
                                         &StreamCollector::OnFrame, &c, &StreamCollector::OnEvent, &c);
    ASSERT_GT(h, 0);
    std::vector<char> text(4096);
    ZStreamHeaderBuffer header{text.data(), static_cast<int32_t>(text.size())};
    int32_t lengthPrefixes = 0;
    ZStreamMediaInfo info{};
    EXPECT_EQ(ZStreamControl2(h, ZSTREAM_HEADER, &StreamCollector::OnControl, &header, &c), 1);
    EXPECT_EQ(ZStreamControl2(h, ZSTREAM_OPTION, &StreamCollector::OnControl, &lengthPrefixes, &c), 1);
    EXPECT_EQ(ZStreamControl2(h, ZSTREAM_MEDIA_INFO, &StreamCollector::OnControl, &info, &c), 1);
    EXPECT_EQ(ZStreamControl(h, ZSTREAM_PLAY, nullptr), 0);  // remembered until the set-up ends

    ASSERT_TRUE(c.WaitControls(3));
    auto controls = c.Controls();
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].command, ZSTREAM_HEADER);
    EXPECT_EQ(controls[0].result, 0);
    EXPECT_EQ(controls[1].command, ZSTREAM_OPTION);
    EXPECT_EQ(controls[2].command, ZSTREAM_MEDIA_INFO);
    EXPECT_EQ(info.width, 320);
    EXPECT_NE(std::string(text.data()).find("H264"), std::string::npos);
    ASSERT_TRUE(c.WaitEvent(kPlayDone));
    ASSERT_TRUE(c.WaitFrames(10, kCodecH264));
    ZStreamClose(h);

    for (const auto& f : c.Frames(kCodecH264)) {
        // Each unit is preceded by its big-endian length; the units fill the frame exactly.
        size_t pos = 0;
        while (pos + 4 <= f.payload.size()) {
            size_t unit = size_t(f.payload[pos]) << 24 | size_t(f.payload[pos + 1]) << 16 |
                          size_t(f.payload[pos + 2]) << 8 | f.payload[pos + 3];
            ASSERT_GT(unit, 0u);
            pos += 4 + unit;
        }
        EXPECT_EQ(pos, f.payload.size());
    }
}

TEST_F(KolStreamEndToEnd, PauseResumeAndKeyFrameRequest) {
    StreamCollector c;
    ZStreamHandle h = 0;
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(m_server->Url(), ZSTREAM_TRANSPORT_INTERLEAVED, c, h, 5));
    EXPECT_EQ(ZStreamControl(h, ZSTREAM_KEY_FRAME, nullptr), 0);
    EXPECT_TRUE(c.WaitEvent(0xFFFF2007, 0));
    EXPECT_EQ(ZStreamControl(h, ZSTREAM_PLAY, nullptr), ZSTREAM_ERR_PLAY);  // already playing

    ASSERT_EQ(ZStreamControl(h, ZSTREAM_PAUSE, nullptr), 0);
    EXPECT_TRUE(c.WaitEvent(0xFFFF2006, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // what was under way arrives
    size_t paused = c.Count(kCodecH264);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(c.Count(kCodecH264), paused);

    ASSERT_EQ(ZStreamControl(h, ZSTREAM_PLAY, nullptr), 0);
    EXPECT_TRUE(c.WaitEvent(0xFFFF2008, 0));
    EXPECT_TRUE(c.WaitFrames(paused + 5, kCodecH264));
    ZStreamClose(h);
}

TEST_F(KolStreamEndToEnd, CloseWhilePlayingStopsTheCallbacks) {
    StreamCollector c;
    ZStreamHandle h = 0;
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(m_server->Url(), ZSTREAM_TRANSPORT_UDP, c, h, 3));
    ZStreamClose(h);
    size_t closed = c.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(c.Count(), closed);
    EXPECT_EQ(ZStreamControl(h, ZSTREAM_PLAY, nullptr), ZSTREAM_ERR_GENERAL);
}

// A loopback listener that accepts nothing until the test says so; -1 on failure.
int ListenOnLoopback(uint16_t& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    const uint16_t bound = BindLoopback(fd, 4);
    if (bound == 0) {
        close(fd);
        return -1;
    }
    port = bound;
    return fd;
}

TEST_F(KolStreamEndToEnd, WrongPasswordAndUnknownPathFailTheOpen) {
    RtspTestServerOptions options;
    options.auth = "digest";
    options.password = "right";
    RtspTestServer server(options);
    StartOrFail(server);
    std::string wrong = server.Url();
    wrong.insert(7, "user:wrong@");
    StreamCollector c;
    EXPECT_EQ(Open(wrong, ZSTREAM_TRANSPORT_INTERLEAVED, c), ZSTREAM_ERR_SETUP);
    EXPECT_TRUE(c.WaitEvent(0xFFFF0002, 0));

    StreamCollector d;
    EXPECT_EQ(Open(m_server->Url() + "-missing", ZSTREAM_TRANSPORT_UDP, d), ZSTREAM_ERR_SETUP);
    EXPECT_TRUE(d.WaitEvent(0xFFFF0002, 0));
    EXPECT_EQ(Open(m_server->Url(), 7, d), ZSTREAM_ERR_TRANSPORT);

    // A non-blocking open reports the failure as an event; what it queued is released unrun.
    // The peer holds its answer until the request is queued (a real server can fail the
    // set-up first), then drops the connection: the first request, OPTIONS, fails.
    uint16_t port = 0;
    int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    StreamCollector e;
    const std::string heldUrl = "rtsp://127.0.0.1:" + std::to_string(port) + "/test";
    ZStreamHandle h = ZStreamOpenNoBlock(heldUrl.c_str(), ZSTREAM_TRANSPORT_INTERLEAVED, &StreamCollector::OnFrame, &e,
                                         &StreamCollector::OnEvent, &e);
    ASSERT_GT(h, 0);
    ZStreamMediaInfo info{};
    EXPECT_EQ(ZStreamControl2(h, ZSTREAM_MEDIA_INFO, &StreamCollector::OnControl, &info, &e), 1);
    int held = accept(listener, nullptr, nullptr);
    EXPECT_GE(held, 0);
    if (held >= 0) close(held);
    close(listener);
    ASSERT_TRUE(e.WaitEvent(0xFFFF0001));
    EXPECT_TRUE(e.Controls().empty());
    EXPECT_EQ(ZStreamControl2(h, ZSTREAM_MEDIA_INFO, &StreamCollector::OnControl, &info, &e), ZSTREAM_ERR_GENERAL);
    ZStreamClose(h);
}

TEST_F(KolStreamEndToEnd, KeepAliveHoldsAShortServerSession) {
    RtspTestServerOptions options;
    options.sessionTimeout = 1;
    options.audio = "none";
    RtspTestServer server(options);
    StartOrFail(server);
    StreamCollector c;
    ZStreamHandle h = 0;
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(server.Url(), ZSTREAM_TRANSPORT_UDP, c, h, 5));
    // Without keep-alive the server drops the session a little after its time-out.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    size_t before = c.Count(kCodecH264);
    EXPECT_TRUE(c.WaitFrames(before + 10, kCodecH264, 2000));
    ZStreamClose(h);
}

TEST_F(KolStreamEndToEnd, ServerKilledMidStreamIsReportedAsAPlayFailure) {
    // A server for each client: GStreamer's shared media, asked to PLAY a second
    // client while it streams to the first, seeks its live pipeline (our PLAY has
    // a Range) and on a busy machine answers 503, never answers, or aborts on an
    // assertion of its own (rtsp-stream.c, rtsp-media.c).
    RtspTestServer udpServer, tcpServer;
    StartOrFail(udpServer);
    StartOrFail(tcpServer);
    StreamCollector u, t;
    ZStreamHandle hu = Open(udpServer.Url(), ZSTREAM_TRANSPORT_UDP, u);
    ZStreamHandle ht = Open(tcpServer.Url(), ZSTREAM_TRANSPORT_INTERLEAVED, t);
    ASSERT_GT(hu, 0);
    ASSERT_GT(ht, 0);
    ASSERT_EQ(ZStreamControl(hu, ZSTREAM_PLAY, nullptr), 0) << EventList(u);
    ASSERT_EQ(ZStreamControl(ht, ZSTREAM_PLAY, nullptr), 0) << EventList(t);
    ASSERT_TRUE(u.WaitFrames(3, kCodecH264, 20000));
    ASSERT_TRUE(t.WaitFrames(3, kCodecH264, 20000));
    kill(udpServer.Pid(), SIGKILL);
    kill(tcpServer.Pid(), SIGKILL);
    udpServer.Stop();
    tcpServer.Stop();
    // The lost connection is reported at once, so the caller can reconnect.
    EXPECT_TRUE(u.WaitEvent(kPlayFailed));
    EXPECT_TRUE(t.WaitEvent(kPlayFailed));
    size_t nu = u.Count(), nt = t.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(u.Count(), nu);
    EXPECT_EQ(t.Count(), nt);
    // The handles stay valid until closed; the session behind them is closed.
    ZStreamMediaInfo info{};
    EXPECT_EQ(ZStreamControl(hu, ZSTREAM_MEDIA_INFO, &info), ZSTREAM_ERR_GENERAL);
    EXPECT_EQ(ZStreamControl(ht, ZSTREAM_PLAY, nullptr), 0);  // a closed session has nothing to play
    ZStreamClose(hu);
    ZStreamClose(ht);
}

// Cuts an Annex B elementary stream into groups of pictures: each from the
// access unit delimiter of a key frame (one followed by a sequence parameter
// set) to the next.
std::vector<Bytes> SplitGops(const Bytes& stream) {
    const Bytes keyStart = {0, 0, 0, 1, 0x09};
    std::vector<size_t> starts;
    for (size_t i = 0; i + 12 < stream.size(); ++i) {
        if (!std::equal(keyStart.begin(), keyStart.end(), stream.begin() + i)) continue;
        const size_t next = i + 6;  // the delimiter is one byte after its NAL header
        if (stream[next] == 0 && stream[next + 1] == 0 && stream[next + 2] == 0 && stream[next + 3] == 1 &&
            (stream[next + 4] & 0x1F) == 7)
            starts.push_back(i);
    }
    std::vector<Bytes> gops;
    for (size_t k = 0; k + 1 < starts.size(); ++k)
        gops.emplace_back(stream.begin() + starts[k], stream.begin() + starts[k + 1]);
    return gops;
}

// GStreamer seeks its shared live pipeline on every PLAY with a Range (RFC 2326, section
// 12.29 leaves that to the server), and ffmpeg's PLAY carries one as ours does: whatever
// came before the later PLAY may differ between the two receivers. From there on both
// get the same packets, up to where ffmpeg stops: so the comparisons start from the end.

// ffmpeg's complete groups, from its last one back, each found whole among ours and in
// the same order, for as long as they match; at least `wanted` of them.
::testing::AssertionResult SameLastGroups(const std::vector<Bytes>& ours, const std::vector<Bytes>& theirs,
                                          size_t wanted) {
    size_t matched = 0;
    size_t searchEnd = ours.size();
    for (size_t k = theirs.size(); k-- > 0;) {
        size_t found = searchEnd;
        for (size_t j = searchEnd; j-- > 0;) {
            if (ours[j] == theirs[k]) {
                found = j;
                break;
            }
        }
        if (found == searchEnd) break;
        // Once in step, the groups follow one another in both streams.
        if (matched > 0 && found + 1 != searchEnd) break;
        ++matched;
        searchEnd = found;
    }
    if (matched >= wanted) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "only the last " << matched << " of ffmpeg's " << theirs.size()
                                         << " groups are among our " << ours.size();
}

// ffmpeg's samples, from its last one back, found in ours: at least `wanted` in a row.
::testing::AssertionResult SameLastSamples(const Bytes& ours, const Bytes& theirs, size_t wanted) {
    const size_t probe = 800;  // 100 ms of noise, which never repeats
    if (theirs.size() < probe || ours.size() < probe) return ::testing::AssertionFailure() << "too few samples";
    auto at = std::search(ours.begin(), ours.end(), theirs.end() - probe, theirs.end());
    if (at == ours.end()) return ::testing::AssertionFailure() << "ffmpeg's last 100 ms are not among ours";
    size_t ourEnd = static_cast<size_t>(at - ours.begin()) + probe;
    size_t same = 0;
    while (same < ourEnd && same < theirs.size() && ours[ourEnd - 1 - same] == theirs[theirs.size() - 1 - same]) {
        ++same;
    }
    if (same >= wanted) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "only the last " << same << " samples match";
}

TEST_F(KolStreamEndToEnd, FramesAreTheAccessUnitsFfmpegReceives) {
    RequireProgram("/usr/bin/ffmpeg", "ffmpeg");
    RtspTestServerOptions options;
    options.keyInterval = 10;
    options.audioWave = "white-noise";
    const std::string dir = std::string(ZEVO_ARTIFACT_DIR) + "/kolstream-" + std::to_string(getpid());
    ::mkdir(dir.c_str(), 0700);
    const std::string video = dir + "/ffmpeg.h264", audio = dir + "/ffmpeg.alaw";
    const std::string ffmpegLog = dir + "/ffmpeg.log";

    // gst-rtsp-server 1.22 can deadlock shared live media when a PLAY with a
    // Range (ffmpeg's) seeks it while another client plays (rtsp_test_server.py):
    // a server that then answers no OPTIONS is started again, once.
    std::unique_ptr<StreamCollector> collector;
    for (int attempt = 1;; ++attempt) {
        RtspTestServer server(options);
        StartOrFail(server);
        // Ours plays first, so the two clients never set up the shared media at the same time.
        collector = std::make_unique<StreamCollector>();
        ZStreamHandle h = Open(server.Url(), ZSTREAM_TRANSPORT_INTERLEAVED, *collector);
        ASSERT_GT(h, 0);
        ASSERT_EQ(ZStreamControl(h, ZSTREAM_PLAY, nullptr), 0);
        ASSERT_TRUE(collector->WaitFrames(5, kCodecH264, 20000)) << "our client received no video";
        const std::string url = server.Url();
        pid_t ffmpeg = fork();
        if (ffmpeg == 0) {
            int log = open(ffmpegLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) dup2(log, STDERR_FILENO);
            // -timeout: ffmpeg gives up by itself when the server sends nothing for 20 s.
            execl("/usr/bin/ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-rtsp_transport", "tcp",
                  "-timeout", "20000000", "-i", url.c_str(), "-t", "3", "-map", "0:v", "-c", "copy", "-f", "h264",
                  video.c_str(), "-map", "0:a", "-t", "3", "-c", "copy", "-f", "alaw", audio.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(ffmpeg, 0);
        const std::optional<int> status = WaitForChild(ffmpeg, std::chrono::seconds(90));
        const bool serverAnswers = status || server.Answers(5000);
        ZStreamClose(h);
        if (!status && !serverAnswers && attempt == 1) {
            std::printf("the RTSP test server hung with ffmpeg's PLAY and answered no OPTIONS: started again\n");
            continue;
        }
        ASSERT_TRUE(status) << "ffmpeg had not received its 3 s of media after 90 s and was killed (the server "
                            << (serverAnswers ? "still answered" : "answered no OPTIONS") << "); its errors:\n"
                            << ReadText(ffmpegLog);
        ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "ffmpeg failed; its errors:\n"
                                                                     << ReadText(ffmpegLog);
        break;
    }
    StreamCollector& c = *collector;

    Bytes ours;
    for (const auto& f : c.Frames(kCodecH264)) ours.insert(ours.end(), f.payload.begin(), f.payload.end());
    auto ourGops = SplitGops(ours);
    auto theirGops = SplitGops(ReadFile(video));
    ASSERT_GE(ourGops.size(), 2u);
    ASSERT_GE(theirGops.size(), 2u);
    // keyInterval 10 at 25 fps: about seven groups in ffmpeg's 3 s, the last ones after both PLAYs.
    EXPECT_TRUE(SameLastGroups(ourGops, theirGops, 3));

    Bytes ourAudio;
    for (const auto& f : c.Frames(kCodecPcma)) ourAudio.insert(ourAudio.end(), f.payload.begin(), f.payload.end());
    Bytes theirAudio = ReadFile(audio);
    ASSERT_GE(ourAudio.size(), 1600u);
    ASSERT_GE(theirAudio.size(), 1600u);
    // At least the last 1.5 s of ffmpeg's noise, sample for sample.
    EXPECT_TRUE(SameLastSamples(ourAudio, theirAudio, 12000));
}

// VLC's RTSP output as the second real server: UDP with Basic authorisation plays; a
// wrong password and interleaved TCP (which VLC refuses with 461) fail the open cleanly.
TEST(KolStreamAgainstVlc, PlaysOverUdpWithBasicAndRefusalsEndTheOpen) {
    RequireProgram("/usr/bin/ffprobe", "ffmpeg");
    VlcRtspServerOptions options;
    options.width = 352;
    options.height = 288;
    VlcRtspServer vlc(options);
    std::string error;
    ASSERT_TRUE(vlc.Start(error)) << error;
    std::string probed = RunCapture(
        "/usr/bin/ffprobe -v error -rtsp_transport udp -select_streams v:0 "
        "-show_entries stream=width,height -of csv=p=0 " +
        vlc.Url(true) + " 2>/dev/null");
    ASSERT_EQ(probed, "352,288\n");
    ASSERT_EQ(KolStreamInit(1, 8), 0);

    StreamCollector c;
    ZStreamHandle h = ZStreamOpenEx(vlc.Url(true).c_str(), ZSTREAM_TRANSPORT_UDP, &StreamCollector::OnFrame, &c,
                                    &StreamCollector::OnEvent, &c);
    ASSERT_GT(h, 0);
    EXPECT_TRUE(c.WaitEvent(kSetupDone, 0));
    ZStreamMediaInfo info{};
    ASSERT_EQ(ZStreamControl(h, ZSTREAM_MEDIA_INFO, &info), 0);
    EXPECT_EQ(std::to_string(info.width) + "," + std::to_string(info.height) + "\n", probed);
    ASSERT_EQ(ZStreamControl(h, ZSTREAM_PLAY, nullptr), 0);
    EXPECT_TRUE(c.WaitEvent(kPlayDone));
    ASSERT_TRUE(c.WaitFrames(30, kCodecH264, 10000));
    ZStreamClose(h);
    // Each key frame carries the sequence parameter set of the picture size ffprobe reports.
    size_t keyFrames = 0;
    for (const auto& f : c.Frames(kCodecH264)) {
        EXPECT_TRUE(StartsWith(f.payload, {0, 0, 0, 1}));
        if (f.header.frameType != 1) continue;
        int width = 0, height = 0;
        ASSERT_TRUE(ParseH264SpsSize(f.payload.data(), static_cast<int>(f.payload.size()), &width, &height));
        EXPECT_EQ(std::to_string(width) + "," + std::to_string(height) + "\n", probed);
        ++keyFrames;
    }
    EXPECT_GE(keyFrames, 1u);

    StreamCollector wrong;
    std::string wrongUrl = vlc.Url();
    wrongUrl.insert(7, options.user + ":wrong@");
    EXPECT_EQ(ZStreamOpenEx(wrongUrl.c_str(), ZSTREAM_TRANSPORT_UDP, &StreamCollector::OnFrame, &wrong,
                            &StreamCollector::OnEvent, &wrong),
              ZSTREAM_ERR_SETUP);
    EXPECT_TRUE(wrong.WaitEvent(0xFFFF0002, 0)) << "DESCRIBE refused";

    StreamCollector tcp;
    EXPECT_EQ(ZStreamOpenEx(vlc.Url(true).c_str(), ZSTREAM_TRANSPORT_INTERLEAVED, &StreamCollector::OnFrame, &tcp,
                            &StreamCollector::OnEvent, &tcp),
              ZSTREAM_ERR_SETUP);
    ASSERT_TRUE(tcp.WaitEvent(0xFFFF0003, 0)) << "SETUP refused";
    EXPECT_NE(tcp.EventTexts().back().find("461"), std::string::npos) << tcp.EventTexts().back();
    KolStreamUninit();
}

TEST(KolStreamLibrary, InitModesVersionAndBadHandles) {
    EXPECT_EQ(KolStreamInit(5, 0), ZSTREAM_ERR_MODE);
    EXPECT_EQ(ZStreamOpen("rtsp://127.0.0.1:1/x", 1, nullptr, nullptr), ZSTREAM_ERR_GENERAL);  // not started
    ASSERT_EQ(KolStreamInit(1, 8), 0);
    EXPECT_EQ(KolStreamInit(0, 0), 0);  // the first mode stays
    EXPECT_EQ(ZStreamControl(12345, ZSTREAM_PLAY, nullptr), ZSTREAM_ERR_GENERAL);
    ZStreamClose(0);
    ZStreamClose(-3);
    EXPECT_EQ(ZStreamOpen(nullptr, 1, nullptr, nullptr), ZSTREAM_ERR_NULL_URL);
    // A port that refuses the connection fails the set-up.
    EXPECT_EQ(ZStreamOpen("rtsp://127.0.0.1:1/x", 1, nullptr, nullptr), ZSTREAM_ERR_SETUP);
    KolStreamUninit();

    char version[10] = {};
    KolStreamGetVersion(version, sizeof version);
    EXPECT_EQ(std::string(version), "2.0.0.0, ");

    // The log starts afresh beside the program with the version banner.
    std::ifstream log(GetExeDirectory() + "kolstream.log");
    std::string first;
    std::getline(log, first);
    EXPECT_NE(first.find("] ZPU-PRIVATE: Kolstream version:2.0.0.0, Last compiled at "), std::string::npos) << first;
}

TEST(KolStreamLibrary, NoPasswordReachesTheLogWhateverTheUrlsShape) {
    // Each password holds a marker; the opens fail (nothing listens on port 1, or the URL
    // is unusable) after the URL has been logged.
    const char* urls[] = {
        "rtsp://user:pw1MARK@127.0.0.1:1/x",
        "rtsp://user:pa/pw2MARK@127.0.0.1:1/x",
        "rtsp:/user:pw3MARK@127.0.0.1:1/x",
        "rtsp://user:pw4@MARK@127.0.0.1:1/x",
        "rtsp://user:pw5MARK@127.0.0.1:1",
        "RTSP://user:pw6MARK@127.0.0.1:1/x",
        "user:pw7MARK@127.0.0.1:1/x",
        "rtsp://us%40er:pw8MARK%2F@127.0.0.1:1/x",
        "rtsp://user:pw9MARK@127.0.0.1:1/a@b/c",
        "rtsp://user:pw10MARK@[::1]:1/x",
    };
    ASSERT_EQ(KolStreamInit(1, 8), 0);
    for (const char* url : urls) EXPECT_LT(ZStreamOpen(url, ZSTREAM_TRANSPORT_UDP, nullptr, nullptr), 0) << url;
    KolStreamUninit();
    std::ifstream in(GetExeDirectory() + "kolstream.log");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("url - rtsp://127.0.0.1:1/x"), std::string::npos) << log.substr(0, 2000);
    EXPECT_EQ(log.find("MARK"), std::string::npos) << log;
    struct stat info {};
    ASSERT_EQ(stat((GetExeDirectory() + "kolstream.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(KolStreamLibrary, PoolModeServesOpenPlayAndClose) {
    RtspTestServer server;
    StartOrFail(server);
    ASSERT_EQ(KolStreamInit(0, 0), 0);
    StreamCollector c;
    ZStreamHandle h = ZStreamOpen(server.Url().c_str(), ZSTREAM_TRANSPORT_UDP, &StreamCollector::OnFrame, &c);
    ASSERT_GT(h, 0);
    ZStreamMediaInfo info{};
    EXPECT_EQ(ZStreamControl(h, ZSTREAM_MEDIA_INFO, &info), ZSTREAM_ERR_GENERAL);  // the pool serves only play
    ASSERT_EQ(ZStreamControl(h, ZSTREAM_PLAY, nullptr), 0);
    EXPECT_TRUE(c.WaitFrames(5, kCodecH264));
    ZStreamClose(h);

    // The first extended open switches the pool to non-blocking opens; play waits for the set-up.
    StreamCollector d;
    ZStreamHandle g = ZStreamOpenEx(server.Url().c_str(), ZSTREAM_TRANSPORT_INTERLEAVED, &StreamCollector::OnFrame, &d,
                                    &StreamCollector::OnEvent, &d);
    ASSERT_GT(g, h);
    ASSERT_EQ(ZStreamControl(g, ZSTREAM_PLAY, nullptr), 0);
    EXPECT_TRUE(d.WaitEvent(kPlayDone));
    EXPECT_TRUE(d.WaitFrames(5, kCodecH264));
    KolStreamUninit();  // closes what is still open
}

}  // namespace
