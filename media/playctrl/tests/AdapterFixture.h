#pragma once
// The fixture of the adapter tests: an adapter module loaded by absolute path
// from the build tree (the parameter, relative to bin/), an x264 stream made
// at test time, an offscreen window and the adapter's events.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "TestMedia.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "stream/ZFrameHeader.h"


constexpr uint16_t kWidth = 352;
constexpr uint16_t kHeight = 288;

// The suite's clip: 15 pictures, a key frame every 5.
inline std::unique_ptr<SuiteClip> g_media;

inline Bytes StreamHeader(uint16_t width, uint16_t height) {
    Bytes header(10, 0);
    std::memcpy(header.data() + 1, &width, 2);
    std::memcpy(header.data() + 3, &height, 2);
    return header;
}

inline void Put32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// How the device wraps each access unit.
enum class Wrapping { Plain, Hbms, Msv2 };

// An HBMS header with one shown clock item, or an MSV2 header of 16 bytes.
inline Bytes ExtensionHeader(Wrapping wrapping) {
    Bytes header;
    if (wrapping == Wrapping::Hbms) {
        header = {'H', 'B', 'M', 'S'};
        Put32(header, 24);
        Put32(header, 0);
        Put32(header, 1000000000);
        Put32(header, 0);
        Put32(header, 4 | 1u << 9 | 1u << 13 | 1u << 18 | 1u << 25);  // clock at (16, 16)
    } else if (wrapping == Wrapping::Msv2) {
        header = {'M', 'S', 'V', '2'};
        Put32(header, 16);
        Put32(header, 0x11111111);
        Put32(header, 0x22222222);
    }
    return header;
}

inline std::vector<Bytes> Frames(Wrapping wrapping) {
    std::vector<Bytes> units;
    for (const Bytes& unit : g_media->units) {
        Bytes payload = ExtensionHeader(wrapping);
        payload.insert(payload.end(), unit.begin(), unit.end());
        units.push_back(payload);
    }
    std::vector<Bytes> frames;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t type = IsKeyUnit(g_media->units[i]) ? kZFrameTypeVideoKey : kZFrameTypeVideo;
        frames.push_back(WrapFrame(units[i], uint32_t(i), type, kZFrameCodecH264, kWidth, kHeight));
    }
    return frames;
}

// The payloads of `frames` one after another, as a raw recording holds them.
inline Bytes Payloads(const std::vector<Bytes>& frames) {
    Bytes payloads;
    for (const Bytes& frame : frames) payloads.insert(payloads.end(), frame.begin() + 32, frame.end());
    return payloads;
}

// Events as the adapter reports them, from whatever thread.
struct EventLog {
    struct Event {
        int32_t kind;
        int32_t flag;
        std::string path;            // kind 1; kinds 3 and 4: the recording's file name
        ZPlayRenderChange change{};  // kind 2
        const void* data = nullptr;  // kinds 3, 4 and 6: the window
    };
    std::mutex mutex;
    std::vector<Event> events;

    static int32_t Record(int32_t kind, int32_t flag, void* data, void* extra, void* user) {
        auto* log = static_cast<EventLog*>(user);
        Event event{kind, flag, {}, {}, data};
        if (kind == kPlayEventSnapshot && data != nullptr) event.path = static_cast<const char*>(data);
        bool recording = kind == kPlayEventRecordStart || kind == kPlayEventRecordEnd;
        if (recording && extra != nullptr) event.path = static_cast<const char*>(extra);
        if (kind == kPlayEventRenderChange && data != nullptr) event.change = *static_cast<ZPlayRenderChange*>(data);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->events.push_back(event);
        return 0;
    }
    std::vector<Event> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Event> taken;
        taken.swap(events);
        return taken;
    }
    // The recording events (kinds 3 and 4) taken, the others dropped.
    std::vector<Event> TakeRecordingEvents() {
        std::vector<Event> recording;
        for (Event& event : Take())
            if (event.kind == kPlayEventRecordStart || event.kind == kPlayEventRecordEnd) recording.push_back(event);
        return recording;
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

// Pixels of the overlay colour (255, 100, 50), allowing for smoothing.
inline int OverlayPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            count += c.red() > 230 && std::abs(c.green() - 100) < 30 && std::abs(c.blue() - 50) < 30;
        }
    return count;
}

class PlayCtrlConformance : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        g_media = std::make_unique<SuiteClip>("playctrl", std::string(), kWidth, kHeight, 15, 5);
    }
    static void TearDownTestSuite() { g_media.reset(); }

    void SetUp() override {
        ASSERT_TRUE(g_media->error.empty()) << g_media->error;
        ASSERT_EQ(g_media->units.size(), 15u);
        // Loaded by absolute path from the build tree, as the play windows load it.
        std::string path = std::string(ZEVO_BIN_DIR) + "/" + GetParam();
        ASSERT_TRUE(m_library.Open(path)) << m_library.LastError();
        auto create = m_library.Get<ZCreateDecPlayFn>(kCreateDecPlaySymbol);
        ASSERT_NE(create, nullptr) << m_library.LastError();
        m_adapter.reset(create());
        ASSERT_NE(m_adapter, nullptr);
        m_adapter->SetCallback(&EventLog::Record, &m_events);
        m_widget.resize(kWidth, kHeight);
        m_widget.show();
        m_window = WindowHandle(&m_widget);
    }
    void TearDown() override {
        if (m_adapter) m_adapter->Close();
        m_adapter.reset();
        DispatchPending();
    }

    // The maker's adapter strips the devices' extension headers and checks
    // the frame magic; the vendor adapters hand payloads to their libraries as they are.
    bool IsMakerAdapter() const { return GetParam().rfind("ZevoPlayCtrlTav/", 0) == 0; }

    int32_t Open(HWND window) {
        Bytes header = StreamHeader(kWidth, kHeight);
        return m_adapter->OpenStream(window, TRUE, header.data(), int32_t(header.size()));
    }
    void Feed(const std::vector<Bytes>& frames) {
        for (const Bytes& frame : frames)
            ASSERT_EQ(m_adapter->InputData(frame.data(), int32_t(frame.size()), int32_t(frame[8])), 0);
    }
    // How much of the window differs from the empty window's colour.
    double PaintedShare() {
        DispatchPending();
        QCoreApplication::processEvents();
        QImage shown = m_widget.grab().toImage();
        QRgb background = shown.pixel(0, 0);
        int differing = 0;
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
        PumpUntil([&] {
            if (m_events.Has(kind) || std::chrono::steady_clock::now() > deadline) return true;
            const Bytes& frame = frames[next++ % frames.size()];
            m_adapter->InputData(frame.data(), int32_t(frame.size()), int32_t(frame[8]));
            return false;
        });
        return m_events.Has(kind);
    }
    // Swaps the zoom's owner (m_window) for `other`, then closes `other`: the
    // zoom's parent, whose notices are `told`, hears that the zoom follows
    // `other` (one swap event), then that it lost its owner.
    void SwapZoomOwnerThenCloseIt(HWND other, HWND zoom, RECT source, const std::vector<LPARAM>& told) {
        m_adapter->SwapRender(other, m_window, zoom, &source);
        DispatchPending();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], reinterpret_cast<LPARAM>(other)) << "the zoom now follows the other window";
        std::vector<EventLog::Event> swapped = m_events.Take();
        ASSERT_EQ(swapped.size(), 1u);
        EXPECT_EQ(swapped[0].kind, kPlayEventSwapRender);

        m_adapter->ClosePlayRender(other);
        DispatchPending();
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[1], 0) << "closing the owner drops the zoom view";
    }

    SharedLibrary m_library;
    AdapterPtr m_adapter;
    EventLog m_events;
    QWidget m_widget;
    HWND m_window = nullptr;
};

// A zoom window (176 x 144) inside a shown parent that keeps every render-closed
// notice the adapter tells it, as the play window's owner would.
struct ZoomParent {
    QWidget parent;
    std::vector<LPARAM> told;
    QWidget* zoom = new QWidget(&parent);  // owned by the parent

    ZoomParent() {
        SetMessageHandler(&parent, [this](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
            if (msg == WM_PLAY_RENDER_CLOSED) told.push_back(lParam);
            return 0;
        });
        zoom->resize(176, 144);
        parent.show();
    }
    HWND Zoom() const { return WindowHandle(zoom); }
};
