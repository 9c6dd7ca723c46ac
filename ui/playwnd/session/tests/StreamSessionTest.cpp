// Stream sessions against the GStreamer RTSP server with the real maker's
// adapter drawing into offscreen windows: connect, header, decoder start,
// frame pumps, prompts, loss and reconnect, refusals and stopping at any stage.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RtspTestServer.h"
#include "TestMedia.h"
#include "device/ZevoDevice.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/loader/DecoderModules.h"
#include "playwnd/ZPlayWndNotice.h"
#include "playwnd/session/CStreamDataEx.h"
#include "stream/KolStream.h"
#include "stream/ZFrameHeader.h"
#include "tests/support/DispatchUntil.h"
#include "tests/support/ResidentMemory.h"

namespace {

using Clock = std::chrono::steady_clock;

// The play window's side: records what the session tells it and answers the handshake.
class OwnerWindow {
public:
    OwnerWindow() {
        SetMessageHandler(&widget_, [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            std::lock_guard<std::mutex> lock(mutex_);
            if (msg == WM_SESSION_PROMPT) prompts_.push_back(reinterpret_cast<const char*>(lParam));
            if (msg == WM_SESSION_LINK) links_.push_back(int(wParam));
            if (msg == WM_ADAPTIVE_MSG) switches_.push_back(int(wParam));
            if (msg == WM_PLAYWND_NOTICE) {
                auto* notice = reinterpret_cast<ZPlayWndNotice*>(lParam);
                handshakes_.push_back(int(wParam));
                EXPECT_EQ(notice->code, PWN_DECODER_HANDSHAKE);
                EXPECT_EQ(notice->index, int32_t(reinterpret_cast<intptr_t>(video)));
                if (answer_) notice->result = 1;
            }
            return 0;
        });
    }
    HWND Handle() { return WindowHandle(&widget_); }
    std::vector<std::string> Prompts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return prompts_;
    }
    std::vector<int> Links() {
        std::lock_guard<std::mutex> lock(mutex_);
        return links_;
    }
    std::vector<int> Switches() {
        std::lock_guard<std::mutex> lock(mutex_);
        return switches_;
    }
    std::vector<int> Handshakes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return handshakes_;
    }
    bool HasPrompt(const std::string& text) {
        for (const std::string& prompt : Prompts())
            if (prompt == text) return true;
        return false;
    }

    HWND video = nullptr;
    bool answer_ = true;

private:
    QWidget widget_;
    std::mutex mutex_;
    std::vector<std::string> prompts_;
    std::vector<int> links_;
    std::vector<int> switches_;
    std::vector<int> handshakes_;
};

std::shared_ptr<const SessionTexts> Texts() {
    auto texts = std::make_shared<SessionTexts>();
    texts->connecting = "linking";
    texts->reconnectTemplate = "reconnect %d";
    texts->errorTemplate = "error %d";
    texts->openError8003 = "cannot open";
    texts->openError8004 = "cannot play back";
    texts->decoderMissing = "no decoder";
    texts->portMapping = "mapping";
    return texts;
}

ZPlayChannelInfo Record(const std::string& url, const char* adapter) {
    ZPlayChannelInfo record{};
    record.connectMode = kConnectLive;
    std::strncpy(record.url, url.c_str(), sizeof record.url - 1);
    std::strncpy(record.decoder, adapter, sizeof record.decoder - 1);
    std::strncpy(record.channelId, "3301IPC000000001-AV-1-01", sizeof record.channelId - 1);
    record.transport = ZSTREAM_TRANSPORT_INTERLEAVED;
    record.mute = 1;
    return record;
}

struct SessionRelease {
    void operator()(CStreamDataEx* session) const {
        session->Stop();
        session->Release();
    }
};
using SessionPtr = std::unique_ptr<CStreamDataEx, SessionRelease>;

class StreamSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(ZSreamNonBlockInit(), 0);
        SetDecoderFolder(ZEVO_BIN_DIR);
    }

    void SetUp() override {
        video_.resize(320, 240);
        video_.show();
        owner_.video = WindowHandle(&video_);
    }

    SessionPtr StartSession(const ZPlayChannelInfo& record, bool notices = true, bool switchMode = false) {
        SessionPtr session(CStreamDataEx::Create());
        session->SetOwner(owner_.Handle(), Texts());
        session->SetDecoderNotices(notices);
        session->SetSwitchMode(switchMode);
        EXPECT_EQ(session->Start("first", owner_.video, record, "second"), 0);
        return session;
    }

    void StartServer(RtspTestServer& server) {
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
    }

    QWidget video_;
    OwnerWindow owner_;
};

TEST_F(StreamSessionTest, ConnectsStartsTheDecoderAndPumpsFrames) {
    RtspTestServer server;
    StartServer(server);
    SessionPtr session = StartSession(Record(server.Url(), "ZevoPlayCtrlTav"));
    EXPECT_EQ(session->Text1(), "first");
    EXPECT_EQ(session->GetPlayMode(), kPlayModeDelayed);
    // The stream carries no picture size in its frames: the session takes it from the key frame's parameter set.
    ASSERT_TRUE(DispatchUntil([&] { return session->IsDecoderRunning() && session->FramesPumped() >= 25; }));
    EXPECT_EQ(owner_.Prompts().front(), "linking");
    ASSERT_TRUE(DispatchUntil([&] { return !owner_.Handshakes().empty() && owner_.HasPrompt(""); }));
    EXPECT_EQ(owner_.Handshakes(), std::vector<int>{1});  // answered at once

    IZevoPlayCtrl* decoder = session->GetDecoder();
    ASSERT_NE(decoder, nullptr);
    ZVideoInfo info{};
    ASSERT_TRUE(DispatchUntil([&] {
        decoder->GetVideoInfo(&info, owner_.video);
        return info.width == 320;
    }));
    EXPECT_EQ(info.height, 240);
    decoder->Release();
    IVideoStream* stream = session->GetStream();
    ASSERT_NE(stream, nullptr);
    stream->Release();

    EXPECT_EQ(session->SetPlayMode(kPlayModeSmooth), 0);
    EXPECT_EQ(session->GetPlayMode(), kPlayModeSmooth);
    uint64_t before = session->FramesPumped();
    ASSERT_TRUE(DispatchUntil([&] { return session->FramesPumped() >= before + 25; }));

    session->Stop();
    EXPECT_FALSE(session->IsDecoderRunning());
    EXPECT_EQ(session->GetDecoder(), nullptr);
    EXPECT_EQ(session->GetStream(), nullptr);
    EXPECT_EQ(session->VideoWindow(), nullptr);
    EXPECT_TRUE(session->Text1().empty());
}

TEST_F(StreamSessionTest, ALostStreamIsReportedAndReconnected) {
    RtspTestServer server;
    StartServer(server);
    SessionPtr session = StartSession(Record(server.Url(), "ZevoPlayCtrlTav"));
    ASSERT_TRUE(DispatchUntil([&] { return session->IsDecoderRunning() && session->FramesPumped() >= 10; }));
    server.Stop();
    // No data for 8 s: the handshake takes the decoder back, the owner hears of the loss.
    ASSERT_TRUE(DispatchUntil([&] { return !owner_.Links().empty(); }, 30));
    EXPECT_EQ(owner_.Links().front(), 0);
    EXPECT_EQ(owner_.Handshakes(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(session->IsDecoderRunning());
    // Then it reconnects, showing the reconnect template with 1; the open itself succeeds (the
    // stream object connects in the background), so the next attempt follows the 8 s without data.
    ASSERT_TRUE(DispatchUntil([&] { return owner_.HasPrompt("reconnect 2"); }, 30));
    EXPECT_EQ(owner_.Prompts(), (std::vector<std::string>{"linking", "", "reconnect 1", "reconnect 2"}));
}

TEST_F(StreamSessionTest, RequestsThatCannotPlayShowTheirReason) {
    struct Case {
        const char* what;
        const char* adapter;
        uint8_t connectType;
        bool urlFillsField;
        const char* prompt;
    } cases[] = {
        {"adapter not installed", "ZevoPlayCtrlTPS", 0, false, "no decoder"},
        {"name that is no adapter", "../../tmp/evil", 0, false, "no decoder"},
        {"P2P without the P2P manager", "ZevoPlayCtrlTav", kConnectTypeP2P, false, "error -801"},
        {"URL longer than the record's field", "ZevoPlayCtrlTav", 0, true, "error -8001"},
    };
    RtspTestServer server;
    StartServer(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnerWindow owner;
        owner.video = owner_.video;
        ZPlayChannelInfo record = Record(server.Url(), c.adapter);
        if (c.urlFillsField) std::memset(record.url, 'a', sizeof record.url);
        record.connectType = c.connectType;
        SessionPtr session(CStreamDataEx::Create());
        session->SetOwner(owner.Handle(), Texts());
        session->Start(nullptr, owner.video, record, nullptr);
        EXPECT_TRUE(DispatchUntil([&] { return owner.HasPrompt(c.prompt); }));
        EXPECT_FALSE(session->IsDecoderRunning());
    }
}

TEST_F(StreamSessionTest, ALevelSwitchSessionReportsItsFirstOutcome) {
    RtspTestServer server;
    StartServer(server);
    {
        SessionPtr session = StartSession(Record(server.Url(), "ZevoPlayCtrlTav"), false, true);
        ASSERT_TRUE(DispatchUntil([&] { return !owner_.Switches().empty() && session->IsDecoderRunning(); }));
        EXPECT_EQ(owner_.Switches(), std::vector<int>{1});
        EXPECT_TRUE(owner_.Prompts().empty() || owner_.Prompts() == std::vector<std::string>{""});
    }
    OwnerWindow owner;
    owner.video = owner_.video;
    SessionPtr failing(CStreamDataEx::Create());
    failing->SetOwner(owner.Handle(), Texts());
    failing->SetSwitchMode(true);
    ZPlayChannelInfo unopenable = Record(server.Url(), "ZevoPlayCtrlTav");
    unopenable.connectMode = 5;  // no stream kind the session can open
    failing->Start(nullptr, owner.video, unopenable, nullptr);
    ASSERT_TRUE(DispatchUntil([&] { return !owner.Switches().empty(); }));
    EXPECT_EQ(owner.Switches(), std::vector<int>{0});
    EXPECT_TRUE(owner.Prompts().empty());  // a switch shows no connecting texts
}

// The P2P service's side: maps the device port once told to.
class MappingManager : public IZP2PManage {
public:
    int32_t Release() override { return 0; }
    int32_t RegNetPort(const char* deviceId, uint16_t port, int32_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        registered = std::string(deviceId) + ":" + std::to_string(port);
        return 0;
    }
    int32_t GetMapAddr(const char* deviceId, uint16_t port, ZP2PMapAddr* out) override {
        std::lock_guard<std::mutex> lock(mutex);
        ++asked;
        if (std::string(deviceId) + ":" + std::to_string(port) != registered) return kP2PUnknownDevice;
        std::strcpy(out->localAddress, "127.0.0.1");
        out->localPort = localPort;
        out->state = mapped ? kP2PMapped : 0;
        return 0;
    }
    void UnusedMapAddr(const char* deviceId, uint16_t port) override {
        std::lock_guard<std::mutex> lock(mutex);
        released = std::string(deviceId) + ":" + std::to_string(port);
    }
    int Asked() {
        std::lock_guard<std::mutex> lock(mutex);
        return asked;
    }

    std::mutex mutex;
    std::string registered, released;
    uint16_t localPort = 0;
    std::atomic<bool> mapped{false};
    int asked = 0;
};

TEST_F(StreamSessionTest, AP2PChannelPlaysThroughItsMappedPort) {
    RtspTestServer server;
    StartServer(server);
    MappingManager manager;
    manager.localPort = server.Port();
    ZPlayChannelInfo record = Record("rtsp://user:secret@10.255.255.1:8554/test", "ZevoPlayCtrlTav");
    record.connectType = kConnectTypeP2P;
    std::strcpy(record.p2pId, "P2PDEVICE01");
    SessionPtr session(CStreamDataEx::Create());
    session->SetOwner(owner_.Handle(), Texts());
    session->SetP2PManager(&manager);
    session->Start(nullptr, owner_.video, record, nullptr);
    // Not mapped yet: the worker keeps asking and never connects.
    ASSERT_TRUE(DispatchUntil([&] { return manager.Asked() >= 3; }));
    EXPECT_EQ(owner_.Prompts(), std::vector<std::string>{"mapping"});
    {
        std::lock_guard<std::mutex> lock(manager.mutex);
        EXPECT_EQ(manager.registered, "P2PDEVICE01:8554");
    }
    manager.mapped = true;
    ASSERT_TRUE(DispatchUntil([&] { return session->IsDecoderRunning() && session->FramesPumped() >= 10; }));
    session->Stop();
    std::lock_guard<std::mutex> lock(manager.mutex);
    EXPECT_EQ(manager.released, "P2PDEVICE01:8554");
}

TEST_F(StreamSessionTest, StopEndsTheWorkerAtEveryStage) {
    RtspTestServer server;
    StartServer(server);
    SCOPED_TRACE("while connecting");
    StartSession(Record(server.Url(), "ZevoPlayCtrlTav")).reset();
    SCOPED_TRACE("while waiting before a reconnect");
    {
        ZPlayChannelInfo unopenable = Record(server.Url(), "ZevoPlayCtrlTav");
        unopenable.connectMode = 5;
        SessionPtr session = StartSession(unopenable);
        ASSERT_TRUE(DispatchUntil([&] { return owner_.HasPrompt("error -1"); }));
    }
    SCOPED_TRACE("while the worker waits for this thread to take its handshake");
    {
        SessionPtr session = StartSession(Record(server.Url(), "ZevoPlayCtrlTav"));
        // Not dispatching: the worker blocks in its handshake send to this thread.
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!session->IsDecoderRunning() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(session->IsDecoderRunning());
        session->Stop();
    }
    SCOPED_TRACE("while pumping");
    {
        SessionPtr session = StartSession(Record(server.Url(), "ZevoPlayCtrlTav"), false);
        ASSERT_TRUE(DispatchUntil([&] { return session->FramesPumped() >= 5; }));
    }
}

// A stream object the test drives: every open succeeds at once and the test
// feeds the session (the sink) itself; the description's picture size is the
// test's. It lives on the test's stack.
class FedStream : public IVideoStream {
public:
    ~FedStream() override = default;
    int32_t AddRef() override { return ++m_refs; }
    int32_t Release() override { return m_refs--; }
    int32_t Open(const char*, IStreamCB* sink, int, int) override {
        m_sink = sink;
        ++opens;
        return 0;
    }
    int32_t OpenRecord(const char*, int, const char*, const char*, IStreamCB*, const char*) override { return -8004; }
    int32_t Close() override { return 0; }
    int32_t CancelOpen(int) override { return 0; }
    int32_t Control(int command, void* argument) override {
        if (command != ZSTREAM_MEDIA_INFO || mediaWidth == 0) return -8061;
        auto* info = static_cast<ZStreamMediaInfo*>(argument);
        info->codec = kZFrameCodecH264;
        info->width = mediaWidth;
        info->height = mediaHeight;
        return 0;
    }
    int32_t Reserved(int) override { return 0; }
    int32_t SetStreamKind(int) override { return 0; }

    // A video frame with a payload that is no parameter set.
    void Feed(uint32_t type, uint16_t width = 0, uint16_t height = 0) {
        Feed(type, {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00}, width, height);
    }
    void Feed(uint32_t type, const std::vector<uint8_t>& payload, uint16_t width, uint16_t height) {
        ZFrameHeader header{kZFrameMagic,
                            ++m_frameNumber,
                            type,
                            kZFrameCodecH264,
                            width,
                            height,
                            0,
                            0,
                            static_cast<uint32_t>(payload.size())};
        std::vector<uint8_t> frame(sizeof header + payload.size());
        std::memcpy(frame.data(), &header, sizeof header);
        std::memcpy(frame.data() + sizeof header, payload.data(), payload.size());
        m_sink.load()->StreamCB(frame.data(), static_cast<int>(frame.size()), 0);
    }
    IStreamCB* Sink() { return m_sink.load(); }

    std::atomic<int> opens{0};
    uint16_t mediaWidth = 0;
    uint16_t mediaHeight = 0;

private:
    std::atomic<int32_t> m_refs{1};
    std::atomic<IStreamCB*> m_sink{nullptr};
    uint32_t m_frameNumber = 0;
};

class FedSessionTest : public StreamSessionTest {
protected:
    // A session of the maker's adapter on `stream`, connected and given an empty header.
    SessionPtr StartFed(FedStream& stream, OwnerWindow& owner, bool switchMode = false) {
        SessionPtr session(CStreamDataEx::Create());
        session->SetOwner(owner.Handle(), Texts());
        session->SetSwitchMode(switchMode);
        session->SetClock(clock_);
        session->UseStream(&stream);
        EXPECT_EQ(session->Start(nullptr, owner_.video, Record("rtsp://127.0.0.1:9/fed", "ZevoPlayCtrlTav"), nullptr),
                  0);
        EXPECT_TRUE(DispatchUntil([&] { return stream.opens == 1; }));
        stream.Sink()->BegStreamCB(nullptr, 0);
        return session;
    }

    SimulatedClock clock_{100000};
};

TEST_F(FedSessionTest, ALateSizedKeyFrameIsWaitedForWhileFramesArrive) {
    for (bool switchMode : {false, true}) {
        SCOPED_TRACE(switchMode ? "level switch" : "plain session");
        OwnerWindow owner;
        owner.video = owner_.video;
        FedStream stream;
        SessionPtr session = StartFed(stream, owner, switchMode);
        // Frames without a sized key frame for 12 s: the session says so after
        // 8 s (a level switch, over the stream that still plays, does not) and
        // goes on waiting. Time moves on only once the worker has taken (and
        // dropped) the frame before.
        for (int step = 0; step <= 24; ++step) {
            stream.Feed(kZFrameTypeVideo);
            ASSERT_TRUE(DispatchUntil([&] { return session->QueuedFrames() == 0; })) << step;
            if (step == 16 && !switchMode) {
                ASSERT_TRUE(DispatchUntil([&] { return owner.HasPrompt("error -3003"); }));
            }
            clock_.Advance(500);
        }
        stream.Feed(kZFrameTypeVideoKey, 320, 240);
        ASSERT_TRUE(DispatchUntil([&] { return session->IsDecoderRunning() && session->FramesPumped() >= 1; }));
        if (switchMode) {
            ASSERT_TRUE(DispatchUntil([&] { return owner.HasPrompt(""); }));
            EXPECT_EQ(owner.Prompts(), std::vector<std::string>{""});
            EXPECT_EQ(owner.Switches(), std::vector<int>{1});
        } else {
            ASSERT_TRUE(DispatchUntil([&] { return owner.Prompts().size() == 3; }));
            EXPECT_EQ(owner.Prompts(), (std::vector<std::string>{"linking", "error -3003", ""}));
        }
        EXPECT_EQ(stream.opens, 1) << "no reconnect while frames arrive";
    }
}

TEST_F(FedSessionTest, PicturesLargerThanTheDecoderTakesAreToldInTheCell) {
    // The description (here the frames' own size) says 64 x 64; the stream's
    // parameter sets say 16000 x 16000.
    TempFolder folder("huge-sps");
    const std::string path = folder.File("small.h264");
    ASSERT_EQ(MakeH264(path, 64, 64, 8, 4), "");
    std::vector<Bytes> units = SplitAccessUnits(ReadFileBytes(path));
    FedStream stream;
    SessionPtr session = StartFed(stream, owner_);
    const size_t before = ResidentBytes();
    for (const Bytes& unit : units)
        stream.Feed(IsKeyUnit(unit) ? kZFrameTypeVideoKey : kZFrameTypeVideo, WithAnnouncedSize(unit, 1000, 1000), 64,
                    64);
    // Where the worker stands if it stalls (seen once on two loaded cores).
    ASSERT_TRUE(DispatchUntil([&] { return session->FramesPumped() == units.size(); }))
        << "pumped " << session->FramesPumped() << " of " << units.size() << ", queued " << session->QueuedFrames()
        << ", decoder " << (session->IsDecoderRunning() ? "running" : "not running");
    ASSERT_TRUE(DispatchUntil([&] { return owner_.HasPrompt("error -3003"); }));
    const size_t now = ResidentBytes();
    EXPECT_LT(now - std::min(now, before), size_t{128} << 20) << "bytes kept by one cell";
    EXPECT_EQ(owner_.Prompts().back(), "error -3003") << "told once, and not cleared by the frames after it";

    // A stream that comes right again (a key frame of a sane size) clears it.
    const std::string sane = folder.File("sane.h264");
    ASSERT_EQ(MakeH264(sane, 64, 64, 2), "");
    for (const Bytes& unit : SplitAccessUnits(ReadFileBytes(sane)))
        stream.Feed(IsKeyUnit(unit) ? kZFrameTypeVideoKey : kZFrameTypeVideo, unit, 64, 64);
    ASSERT_TRUE(DispatchUntil([&] { return owner_.Prompts().back().empty(); }));
}

TEST_F(FedSessionTest, AStreamThatStopsSendingWhileTheSizeIsAwaitedIsReconnected) {
    FedStream stream;
    SessionPtr session = StartFed(stream, owner_);
    stream.Feed(kZFrameTypeVideo);
    ASSERT_TRUE(DispatchUntil([&] { return session->QueuedFrames() == 0; }));
    clock_.Advance(kNoDataTimeoutMs);
    ASSERT_TRUE(DispatchUntil([&] { return stream.opens == 2; }));
    EXPECT_TRUE(owner_.HasPrompt("reconnect 1"));
}

TEST_F(FedSessionTest, TheKeyFrameSizedByTheMediaInformationIsTheFirstFrameDecoded) {
    FedStream stream;
    stream.mediaWidth = 640;
    stream.mediaHeight = 360;
    SessionPtr session = StartFed(stream, owner_);
    stream.Feed(kZFrameTypeVideoKey);  // no size in the header, no parameter set
    ASSERT_TRUE(DispatchUntil([&] { return session->IsDecoderRunning() && session->FramesPumped() == 1; }));
}

}  // namespace
