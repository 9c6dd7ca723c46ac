// What every decoder adapter module must do, checked through its one export
// on the module built in this tree: open a stream, take frames (plain and with
// the devices' extension headers), pause, speed, snapshot, close, and answer
// every operation quietly once closed. Real x264 streams, offscreen windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "TestMedia.h"
#include "common/ZFrameHeader.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/IZevoPlayCtrl.h"

namespace {

constexpr uint16_t kWidth = 352;
constexpr uint16_t kHeight = 288;

// Made once for the whole suite, since encoding is slow. A failure is kept in `error` for SetUp to
// report, so every test fails with the reason instead of running without pictures.
struct Media {
    TempFolder folder{"playctrl"};
    std::string error;
    std::vector<Bytes> units;  // 15 pictures, a key frame every 5
};
Media* g_media = nullptr;

// The 10 bytes that open a stream: width at bytes 1 and 2, height at 3 and 4, the rest zero. The
// values are copied in host order, so on a little-endian machine 352 (0x0160) is stored as 60 01.
Bytes StreamHeader(uint16_t width, uint16_t height) {
    Bytes header(10, 0);
    std::memcpy(header.data() + 1, &width, 2);
    std::memcpy(header.data() + 3, &height, 2);
    return header;
}

// Appends the lowest byte first whatever the host's order: 24 becomes 18 00 00 00.
void Put32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// How the device wraps each access unit.
enum class Wrapping { Plain, Hbms, Msv2 };

// An HBMS header with one shown clock item, or an MSV2 header of 16 bytes.
Bytes ExtensionHeader(Wrapping wrapping) {
    Bytes header;
    if (wrapping == Wrapping::Hbms) {
        header = {'H', 'B', 'M', 'S'};
        // The header's own length: 4 letters and five 32-bit fields make 24 bytes, so this must
        // change when a field is added.
        Put32(header, 24);
        Put32(header, 0);
        Put32(header, 1000000000);
        Put32(header, 0);
        Put32(header, 4 | 1u << 9 | 1u << 13 | 1u << 18 | 1u << 25);  // clock at (16, 16)
    } else if (wrapping == Wrapping::Msv2) {
        header = {'M', 'S', 'V', '2'};
        // Again the whole header: 4 letters and three 32-bit fields make 16 bytes.
        Put32(header, 16);
        Put32(header, 0x11111111);
        Put32(header, 0x22222222);
    }
    return header;
}

// Builds the whole stream as the device would send it: the extension header goes before each
// access unit, and the frame header is then wrapped around both, so its payload length covers the
// extension.
std::vector<Bytes> Frames(Wrapping wrapping) {
    std::vector<Bytes> units;
    for (const Bytes& unit : g_media->units) {
        Bytes payload = ExtensionHeader(wrapping);
        payload.insert(payload.end(), unit.begin(), unit.end());
        units.push_back(payload);
    }
    std::vector<Bytes> frames;
    for (size_t i = 0; i < units.size(); ++i) {
        // The key test looks at the bare unit, because the wrapped one may begin with an extension
        // header.
        uint32_t type = IsKeyUnit(g_media->units[i]) ? kZFrameTypeVideoKey : kZFrameTypeVideo;
        frames.push_back(WrapFrame(units[i], uint32_t(i), type, kZFrameCodecH264, kWidth, kHeight));
    }
    return frames;
}

// Events as the adapter reports them, from whatever thread.
struct EventLog {
    struct Event {
        int32_t kind;
        int32_t flag;
        std::string path;            // kind 1
        ZPlayRenderChange change{};  // kind 2
    };
    std::mutex mutex;
    std::vector<Event> events;

    // Static so that it can serve as the adapter's plain callback; the log itself arrives through
    // `user`. Path and change are copied here, so the log keeps no pointer into the adapter's
    // data.
    static int32_t Record(int32_t kind, int32_t flag, void* data, void*, void* user) {
        auto* log = static_cast<EventLog*>(user);
        Event event{kind, flag, {}, {}};
        if (kind == kPlayEventSnapshot && data != nullptr) event.path = static_cast<const char*>(data);
        if (kind == kPlayEventRenderChange && data != nullptr) event.change = *static_cast<ZPlayRenderChange*>(data);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->events.push_back(event);
        return 0;
    }
    // Empties the log as it returns it, so the next check sees only what came afterwards.
    std::vector<Event> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Event> taken;
        taken.swap(events);
        return taken;
    }
    bool Has(int32_t kind) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Event& event : events)
            if (event.kind == kind) return true;
        return false;
    }
};

// Drops the object's last reference.
struct ReleaseAdapter {
    void operator()(IZevoPlayCtrl* adapter) const {
        if (adapter != nullptr) adapter->Release();
    }
};
using AdapterPtr = std::unique_ptr<IZevoPlayCtrl, ReleaseAdapter>;

// Gives each test a freshly created adapter from the loaded module, an event log and a shown
// window of the picture's size. The media is shared by the suite. `library_` is declared before
// `adapter_` so that the adapter's code is still loaded when the adapter goes.
class PlayCtrlConformance : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        g_media = new Media;
        g_media->error = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
        if (!g_media->error.empty()) return;
        std::string path = g_media->folder.File("main.h264");
        g_media->error = MakeH264(path, kWidth, kHeight, 15, 5);
        if (g_media->error.empty()) g_media->units = SplitAccessUnits(ReadFileBytes(path));
    }
    static void TearDownTestSuite() {
        delete g_media;
        g_media = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(g_media->error.empty()) << g_media->error;
        // The tests index into the stream, so a wrong split has to stop them here.
        ASSERT_EQ(g_media->units.size(), 15u);
        // Loaded by absolute path from the build tree, as the play windows load it.
        std::string path = std::string(ZEVO_BIN_DIR) + "/" + GetParam();
        ASSERT_TRUE(library_.Open(path)) << library_.LastError();
        auto create = library_.Get<ZCreateDecPlayFn>(kCreateDecPlaySymbol);
        ASSERT_NE(create, nullptr) << library_.LastError();
        adapter_.reset(create());
        ASSERT_NE(adapter_, nullptr);
        // Set before any stream is opened, so the log misses no event.
        adapter_->SetCallback(&EventLog::Record, &events_);
        widget_.resize(kWidth, kHeight);
        widget_.show();
        window_ = WindowHandle(&widget_);
    }
    // Closes and releases the adapter while the log and the window still exist. Members are
    // destroyed in reverse order, so leaving this to the destructor would take the window and the
    // log away first. Calls still queued are then dispatched before the window goes.
    void TearDown() override {
        if (adapter_) adapter_->Close();
        adapter_.reset();
        DispatchPending();
    }

    int32_t Open(HWND window) {
        Bytes header = StreamHeader(kWidth, kHeight);
        return adapter_->OpenStream(window, TRUE, header.data(), int32_t(header.size()));
    }
    void Feed(const std::vector<Bytes>& frames) {
        // Byte 8 of the frame's own header is passed along as the frame type. A failed ASSERT
        // leaves only this function; the test that called it goes on.
        for (const Bytes& frame : frames)
            ASSERT_EQ(adapter_->InputData(frame.data(), int32_t(frame.size()), int32_t(frame[8])), 0);
    }
    // How much of the window differs from the empty window's colour.
    double PaintedShare() {
        DispatchPending();
        QCoreApplication::processEvents();
        QImage shown = widget_.grab().toImage();
        QRgb background = shown.pixel(0, 0);
        int differing = 0;
        // Every fourth pixel in both directions is enough: a 352x288 image gives 88 x 72 = 6336
        // points, compared with the corner pixel's colour.
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4) differing += shown.pixel(x, y) != background;
        return double(differing) / double((shown.height() / 4) * (shown.width() / 4));
    }
    // Keeps the live stream going (the stream again and again), dispatching
    // queued calls, until the event has come or `seconds` pass.
    bool PlayUntilEvent(int32_t kind, int seconds) {
        std::vector<Bytes> frames = Frames(Wrapping::Plain);
        size_t next = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        WaitDispatching([&] {
            if (events_.Has(kind) || std::chrono::steady_clock::now() > deadline) return true;
            // The index wraps round, so after frame 14 comes frame 0 again, which is a key frame
            // the decoder can start from.
            const Bytes& frame = frames[next++ % frames.size()];
            adapter_->InputData(frame.data(), int32_t(frame.size()), int32_t(frame[8]));
            return false;
        });
        // Asked again because the wait also ends at the deadline.
        return events_.Has(kind);
    }

    SharedLibrary library_;
    AdapterPtr adapter_;
    EventLog events_;
    QWidget widget_;
    HWND window_ = nullptr;
};

// Closing without a stream, even twice, must not report a closed stream.
TEST_P(PlayCtrlConformance, CloseOnAFreshObjectIsQuiet) {
    adapter_->Close();
    adapter_->Close();
    EXPECT_TRUE(events_.Take().empty());
}

TEST_P(PlayCtrlConformance, EveryOperationOnAClosedObjectDoesNothing) {
    // Both ways of being closed are tried, as an adapter could leave something behind after a real
    // stream.
    for (bool afterOpen : {false, true}) {
        SCOPED_TRACE(afterOpen ? "closed after a stream" : "never opened");
        if (afterOpen) {
            ASSERT_EQ(Open(window_), 0);
            adapter_->Close();
            // Discards the event of this close, so the check at the end counts only what the
            // operations below cause.
            events_.Take();
        }
        std::vector<Bytes> frames = Frames(Wrapping::Plain);
        uint8_t audio[160] = {};
        ZVideoInfo info{0, 0, 0};
        ZFrameTime first{}, current{};
        RECT rect{0, 0, 16, 16};
        // The operations run while this table is being filled, in the order listed, so all of them
        // have been called before the first answer is checked. `allowed` holds every answer
        // accepted from a closed adapter, not just one, because adapters may refuse differently.
        struct Case {
            const char* operation;
            int32_t result;
            std::set<int32_t> allowed;
        } cases[] = {
            {"InputData", adapter_->InputData(frames[0].data(), int32_t(frames[0].size()), 1), {-1, -3005}},
            {"InputAudio", adapter_->InputAudio(audio, sizeof(audio), 21, 8000), {-3005}},
            {"GetImage", adapter_->GetImage(window_, "/nonexistent/x.jpg"), {0, -3003, -3005}},
            {"SetDigitalZoom", adapter_->SetDigitalZoom(window_, &rect), {0, -1, -3005}},
            {"StartRecord", adapter_->StartRecord(nullptr, 0, 0), {-3005, -3008}},
            {"StartWndRecord", adapter_->StartWndRecord("x", 0, 1, 0, nullptr), {-3005, -3008}},
            {"IsRecording", adapter_->IsRecording(), {0}},
            {"IsWndRecording", adapter_->IsWndRecording(nullptr), {0}},
            {"SetPlayRender", adapter_->SetPlayRender(window_, nullptr), {0, -1, -3005, -3006}},
            {"GetBufferedFrames", adapter_->GetBufferedFrames(), {-1}},
            {"GetFrameTime", adapter_->GetFrameTime(&first, &current), {0}},
            {"ResetSourceBuffer", adapter_->ResetSourceBuffer(), {0}},
            {"InterceptShow", adapter_->InterceptShow(window_, TRUE), {0, -1}},
            {"StartSmooth", adapter_->StartSmooth(), {0, -1}},
            {"StopSmooth", adapter_->StopSmooth(), {0, -1}},
            {"SetSpeed", adapter_->SetSpeed(2), {0}},
            {"SetSpeedEx", adapter_->SetSpeedEx(3, FALSE), {0}},
            {"Pause", adapter_->Pause(), {0}},
            {"GetMute", adapter_->GetMute(), {1}},
        };
        for (const Case& c : cases) EXPECT_TRUE(c.allowed.count(c.result)) << c.operation << " answered " << c.result;
        // `info` starts as zeros, so a rate mode of -1 must have been written by the adapter.
        adapter_->GetVideoInfo(&info, window_);
        EXPECT_EQ(info.rateMode, -1) << "no rate mode is known";
        // These calls have no answer checked; what counts is that they return and that no event
        // follows.
        adapter_->StopRecord();
        adapter_->StopWndRecord(nullptr);
        adapter_->ClosePlayRender(window_);
        adapter_->SwapRender(window_, window_, nullptr, nullptr);
        adapter_->RefreshHwnd(window_);
        adapter_->EnableFrameTime(TRUE);
        adapter_->SetCurPlayTime(1000, 0);
        // Events that were queued must arrive before the log is checked, or a late one would go
        // unnoticed.
        DispatchPending();
        EXPECT_TRUE(events_.Take().empty()) << "a closed object sends no events";
    }
}


TEST_P(PlayCtrlConformance, PlaysPlainAndWrappedFramesIntoTheWindow) {
    // The same object is reopened for each wrapping, so this also checks that a closed adapter can
    // play again.
    for (Wrapping wrapping : {Wrapping::Plain, Wrapping::Hbms, Wrapping::Msv2}) {
        SCOPED_TRACE(wrapping == Wrapping::Plain ? "plain" : wrapping == Wrapping::Hbms ? "HBMS" : "MSV2");
        ASSERT_EQ(Open(window_), 0);
        EXPECT_EQ(adapter_->GetOpenMode(), kOpenModeLive);
        EXPECT_EQ(adapter_->GetMute(), 1) << "every adapter starts muted";
        Feed(Frames(wrapping));
        ZVideoInfo info{0, 0, 0};
        adapter_->GetVideoInfo(&info, window_);
        EXPECT_EQ(info.width, kWidth);
        EXPECT_EQ(info.height, kHeight);
        EXPECT_GT(PaintedShare(), 0.5) << "the decoded picture fills the window";
        adapter_->Close();
        std::vector<EventLog::Event> closed = events_.Take();
        // One event for the whole round: playing reports nothing, and closing reports the window
        // exactly once.
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].kind, kPlayEventRenderChange);
        EXPECT_EQ(closed[0].change.window, window_);
        EXPECT_EQ(closed[0].change.action, kRenderStreamClosed);
    }
}

TEST_P(PlayCtrlConformance, RefusesForeignAndTruncatedFrames) {
    ASSERT_EQ(Open(window_), 0);
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    Bytes foreign = frames[0];
    // One changed byte at the start is enough to make the frame foreign; the rest is intact.
    foreign[0] ^= 0xFF;
    EXPECT_LT(adapter_->InputData(foreign.data(), int32_t(foreign.size()), 1), 0);
    EXPECT_LT(adapter_->InputData(frames[0].data(), 0, 1), 0);
    // The frame header has 32 bytes, so 20 cut it off in the middle.
    EXPECT_LT(adapter_->InputData(frames[0].data(), 20, 1), 0) << "shorter than its header";
    EXPECT_LT(adapter_->InputData(frames[0].data(), int32_t(frames[0].size()) - 1, 1), 0)
        << "payload length beyond what was handed over";

    std::vector<Bytes> hbms = Frames(Wrapping::Hbms);
    Bytes broken = hbms[0];
    // Byte 32 is where the payload starts, and the length follows the four letters.
    broken[32 + 4] = 0xFF;  // extension length 255 + bit 8 set: 511 bytes, beyond a tiny payload
    broken[32 + 5] = 0x01;
    broken.resize(32 + 40);
    // The frame's own payload length is set to the 40 bytes left, so the outer header is
    // consistent and only the extension's length can be the reason for refusal.
    uint32_t shortLength = 40;
    std::memcpy(broken.data() + 28, &shortLength, 4);
    EXPECT_LT(adapter_->InputData(broken.data(), int32_t(broken.size()), 1), 0);
    // The stream goes on after the refused frames.
    Feed(hbms);
    EXPECT_GT(PaintedShare(), 0.5);
}

TEST_P(PlayCtrlConformance, PauseAndSpeedLeaveTheStreamPlaying) {
    ASSERT_EQ(Open(window_), 0);
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    // The first five pictures form one key frame group, so the second part starts with a key frame
    // again.
    Feed({frames.begin(), frames.begin() + 5});
    EXPECT_EQ(adapter_->SetSpeed(2), 0);
    EXPECT_EQ(adapter_->SetSpeedEx(-3, TRUE), 0);
    EXPECT_EQ(adapter_->Pause(), 0);
    EXPECT_EQ(adapter_->Pause(), 0);
    int32_t speed = adapter_->GetSpeed();
    EXPECT_TRUE(speed == 0 || (speed >= -8 && speed <= 8)) << speed;
    Feed({frames.begin() + 5, frames.end()});
    EXPECT_GT(PaintedShare(), 0.5);
}

TEST_P(PlayCtrlConformance, SnapshotIsAJpegOfThePictureSize) {
    std::string identify = MissingProgram("/usr/bin/identify", "imagemagick");
    ASSERT_TRUE(identify.empty()) << identify;
    ASSERT_EQ(Open(window_), 0);
    Feed(Frames(Wrapping::Plain));
    // Called for its dispatching, which lets the pictures reach the window before the snapshot;
    // the share itself is not needed here.
    PaintedShare();
    TempFolder folder("snapshot");
    std::string path = folder.File("picture.jpg");
    // An answer of 0 is not yet the file: the snapshot event tells when it is written, and the
    // stream is kept going until then.
    EXPECT_EQ(adapter_->GetImage(window_, path.c_str()), 0);
    ASSERT_TRUE(PlayUntilEvent(kPlayEventSnapshot, 10));
    std::vector<EventLog::Event> events = events_.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].flag, 1);
    EXPECT_EQ(events[0].path, path);
    // Starts at -1 so that a command that never ran cannot pass for a success.
    int status = -1;
    std::string answer = RunCommand("/usr/bin/identify -format '%m %w %h' '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer, "JPEG 352 288");
    EXPECT_TRUE(ReadFileBytes(folder.File("picture.bmp")).empty()) << "the engine's BMP is gone";
}

INSTANTIATE_TEST_SUITE_P(Adapters, PlayCtrlConformance,
                         ::testing::Values(std::string("ZevoPlayCtrlTav/ZevoPlayCtrlTav.so")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // part before the slash is used: "ZevoPlayCtrlTav/ZevoPlayCtrlTav.so"
                             // gives "ZevoPlayCtrlTav".
                             return info.param.substr(0, info.param.find('/'));
                         });

}  // namespace
