// The play engine through its exports: x264 streams as ZFrameHeader frames
// drawn into offscreen widgets, its acceptance rules, windows, snapshots,
// smooth display and sound.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

#include "PulseTestServer.h"
#include "TestMedia.h"
#include "display/VShow.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playsdk/TavPlaySdkEx.h"
#include "stream/ZFrameHeader.h"

namespace {

// The 10-byte stream header prefix: reserved, width, height, reserved, vendor length 0.
Bytes StreamHeader(uint16_t width, uint16_t height) {
    Bytes header(10, 0);
    std::memcpy(header.data() + 1, &width, 2);
    std::memcpy(header.data() + 3, &height, 2);
    return header;
}

// Counts the pictures drawn into one window (on whatever thread draws).
struct DrawCounter {
    std::atomic<int> count{0};
    static int32_t OnDraw(QPainter*, const RECT*, void* user) {
        ++static_cast<DrawCounter*>(user)->count;
        return 1;
    }
};

// The main clip's folder also takes the files the tests write.
struct Media {
    SuiteClip main{"tavplay", {}, 352, 288, 15, 5};  // 15 pictures, a key frame every 5
    SuiteClip wide{"tavplay-wide", {}, 320, 180, 6, 3};
};

std::unique_ptr<Media> g_media;

// Units [from, to) of the main stream as frames numbered from firstNumber.
std::vector<Bytes> MainFrames(size_t from, size_t to, uint32_t firstNumber) {
    std::vector<Bytes> units(g_media->main.units.begin() + long(from), g_media->main.units.begin() + long(to));
    return WrapVideo(units, firstNumber, 352, 288);
}

class TavPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_media = std::make_unique<Media>(); }
    static void TearDownTestSuite() { g_media.reset(); }

    void SetUp() override {
        ASSERT_TRUE(g_media->main.error.empty()) << g_media->main.error;
        ASSERT_TRUE(g_media->wide.error.empty()) << g_media->wide.error;
        ASSERT_EQ(g_media->main.units.size(), 15u);
        ASSERT_EQ(Tav_Init(), 0);
        m_window = MakeWindow(m_widget, 352, 288);
    }
    void TearDown() override {
        if (m_channel != nullptr) Tav_CloseStream(m_channel);
        Tav_Uninit();
    }

    static HWND MakeWindow(QWidget& widget, int width, int height, bool show = true) {
        widget.resize(width, height);
        widget.setAutoFillBackground(true);
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, Qt::white);
        widget.setPalette(palette);
        if (show) widget.show();
        return WindowHandle(&widget);
    }

    TavChannel Open(HWND window, uint16_t width = 352, uint16_t height = 288) {
        Bytes header = StreamHeader(width, height);
        return Tav_OpenStream(window, header.data(), int32_t(header.size()));
    }

    static void Feed(TavChannel channel, const std::vector<Bytes>& frames) {
        for (const Bytes& frame : frames) EXPECT_EQ(Tav_InputData(channel, frame.data(), int32_t(frame.size())), 0);
    }

    QImage Shown(QWidget& widget) {
        DispatchPending();
        QCoreApplication::processEvents();
        return widget.grab().toImage();
    }

    QWidget m_widget;
    HWND m_window = nullptr;
    TavChannel m_channel = nullptr;
};

TEST_F(TavPlay, ManagerCountsItsReferences) {
    m_channel = Open(m_window);
    ASSERT_NE(m_channel, nullptr);
    ASSERT_EQ(Tav_Init(), 0);
    Tav_Uninit();
    int32_t info[3] = {};
    EXPECT_EQ(Tav_GetVideoInfo(m_channel, info, m_window), 0) << "one reference is left";
    Tav_Uninit();
    EXPECT_EQ(Tav_GetVideoInfo(m_channel, info, m_window), -1);
    EXPECT_EQ(Tav_InputData(m_channel, nullptr, 0), -1);
    EXPECT_EQ(Open(m_window), nullptr);
    EXPECT_EQ(Tav_OpenAudio(1, 8000, 320), nullptr);
    ASSERT_EQ(Tav_Init(), 0);  // for the channel's close and TearDown
    ASSERT_EQ(Tav_Init(), 0);
}

TEST_F(TavPlay, OpenChecksItsArguments) {
    Bytes header = StreamHeader(352, 288);
    EXPECT_EQ(Tav_OpenStream(nullptr, header.data(), 10), nullptr);
    EXPECT_EQ(Tav_OpenStream(m_window, nullptr, 10), nullptr);
    EXPECT_EQ(Tav_OpenStream(m_window, header.data(), 0), nullptr);
    int32_t info[3];
    EXPECT_EQ(Tav_GetVideoInfo(nullptr, info, m_window), -100);
    EXPECT_EQ(Tav_SetScreenScale(nullptr, m_window, 1), -100);
}

// Which frames reach the screen.
struct AcceptCase {
    const char* name;
    std::function<std::vector<Bytes>()> frames;
    int drawn;
    int finalWidth;
};

class TavPlayAcceptance : public TavPlay, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(TavPlayAcceptance, DrawsOnlyAcceptedFrames) {
    m_channel = Open(m_window);
    ASSERT_NE(m_channel, nullptr);
    DrawCounter counter;
    ASSERT_EQ(Tav_RegisterDrawFun(m_channel, m_window, &DrawCounter::OnDraw, &counter), 0);
    Feed(m_channel, GetParam().frames());
    EXPECT_EQ(counter.count, GetParam().drawn);
    int32_t info[3] = {0, 0, -7};
    ASSERT_EQ(Tav_GetVideoInfo(m_channel, info, m_window), 0);
    EXPECT_EQ(info[0], GetParam().finalWidth);
}

std::vector<Bytes> Join(std::vector<Bytes> a, const std::vector<Bytes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TavPlayAcceptance,
    ::testing::Values(AcceptCase{"WholeStream", [] { return MainFrames(0, 15, 1); }, 15, 352},
                      // The first key frame is unit 5: nothing before it is shown.
                      AcceptCase{"StartsWithoutKeyFrame", [] { return MainFrames(2, 15, 3); }, 10, 352},
                      // Number 8 is lost: 9 and 10 wait for the key frame 11.
                      AcceptCase{"LostFrameNumber", [] { return Join(MainFrames(0, 7, 1), MainFrames(8, 15, 9)); }, 12,
                                 352},
                      // 320 x 180 frames are dropped until their key frame (unit 3 of that stream).
                      AcceptCase{"SizeChangeWaitsForKeyFrame",
                                 [] {
                                     std::vector<Bytes> wide(g_media->wide.units.begin() + 1,
                                                             g_media->wide.units.end());
                                     return Join(MainFrames(0, 7, 1), WrapVideo(wide, 8, 320, 180));
                                 },
                                 7 + 3, 320}),
    [](const ::testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.name); });


// An audio frame whose codec no library decodes: its result shows whether
// the channel still takes input (0 when everything is intercepted).
int32_t FeedUnknownAudio(TavChannel channel) {
    Bytes frame = WrapFrame(Bytes(160, 0xD5), 1, kZFrameTypeAudio, 99, 8000, 0);
    return Tav_InputData(channel, frame.data(), int32_t(frame.size()));
}

TEST_F(TavPlay, TeeWindowsDrawTheSameStream) {
    QWidget second;
    HWND secondWindow = MakeWindow(second, 200, 150);
    m_channel = Open(m_window);
    ASSERT_EQ(Tav_SetPlayInfiTee(m_channel, secondWindow, 1), 0);
    ASSERT_EQ(Tav_SetPlayInfiTee(m_channel, secondWindow, 1), 0);  // still one target
    DrawCounter first, other;
    Tav_RegisterDrawFun(m_channel, m_window, &DrawCounter::OnDraw, &first);
    Tav_RegisterDrawFun(m_channel, secondWindow, &DrawCounter::OnDraw, &other);
    Feed(m_channel, MainFrames(0, 5, 1));
    EXPECT_EQ(first.count, 5);
    EXPECT_EQ(other.count, 5);
    EXPECT_NE(Shown(second).pixelColor(100, 75), QColor(Qt::white));

    // Without windows the channel takes nothing, audio included, until a window comes back.
    EXPECT_NE(FeedUnknownAudio(m_channel), 0);
    Tav_ClosePlayInfiTee(m_channel, m_window);
    Tav_ClosePlayInfiTee(m_channel, secondWindow);
    EXPECT_EQ(FeedUnknownAudio(m_channel), 0);
    Feed(m_channel, MainFrames(5, 10, 6));
    ASSERT_EQ(Tav_SetPlayInfiTee(m_channel, secondWindow, 1), 0);
    EXPECT_NE(FeedUnknownAudio(m_channel), 0);
}

TEST_F(TavPlay, InterceptingEveryWindowStopsAllInput) {
    m_channel = Open(m_window);
    DrawCounter counter;
    Tav_RegisterDrawFun(m_channel, m_window, &DrawCounter::OnDraw, &counter);
    Feed(m_channel, MainFrames(0, 3, 1));
    ASSERT_EQ(Tav_InterceptShow(m_channel, m_window, 1), 0);
    EXPECT_EQ(FeedUnknownAudio(m_channel), 0);
    Feed(m_channel, MainFrames(3, 5, 4));
    EXPECT_EQ(counter.count, 3);
    ASSERT_EQ(Tav_InterceptShow(m_channel, m_window, 0), 0);
    EXPECT_NE(FeedUnknownAudio(m_channel), 0);
    Feed(m_channel, MainFrames(5, 7, 6));  // from the next key frame on
    EXPECT_EQ(counter.count, 5);
}

TEST_F(TavPlay, HiddenWindowGetsItsCardWhenShown) {
    QWidget hidden;
    HWND hiddenWindow = MakeWindow(hidden, 352, 288, false);
    m_channel = Open(hiddenWindow);
    ASSERT_NE(m_channel, nullptr);
    EXPECT_EQ(Tav_RefreshHwnd(m_channel, hiddenWindow), -100) << "no card yet";
    Feed(m_channel, MainFrames(0, 3, 1));
    hidden.show();
    Feed(m_channel, MainFrames(3, 5, 4));
    EXPECT_EQ(Tav_RefreshHwnd(m_channel, hiddenWindow), 0) << "a picture has been shown";
    EXPECT_NE(Shown(hidden).pixelColor(176, 144), QColor(Qt::white));
    EXPECT_EQ(Tav_RefreshHwnd(m_channel, m_window), -1) << "not a window of this channel";
}

TEST_F(TavPlay, SizeChangeRefitsTheRateModeRectangle) {
    m_widget.resize(400, 300);
    m_channel = Open(m_window);
    ASSERT_EQ(Tav_SetScreenScale(m_channel, m_window, 1), 0);
    Feed(m_channel, MainFrames(0, 5, 1));
    // 352 x 288 in 400 x 300: bands of 17 left and right.
    QImage shown = Shown(m_widget);
    EXPECT_EQ(shown.pixelColor(5, 150), QColor(Qt::black));
    EXPECT_NE(shown.pixelColor(200, 10), QColor(Qt::black));
    Feed(m_channel, WrapVideo(g_media->wide.units, 6, 320, 180));
    // 320 x 180 in 400 x 300: bands of 37 above and below.
    shown = Shown(m_widget);
    EXPECT_NE(shown.pixelColor(5, 150), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(200, 10), QColor(Qt::black));
    int32_t info[3] = {};
    ASSERT_EQ(Tav_GetVideoInfo(m_channel, info, m_window), 0);
    EXPECT_EQ(info[0], 320);
    EXPECT_EQ(info[1], 180);
    EXPECT_EQ(info[2], 1);
}

// Play windows open their channel on a worker while the user-interface thread
// may be busy: the window is not yet known there, so its card comes only with
// a later picture. What was set in between must still take effect.
TEST_F(TavPlay, SettingsMadeBeforeTheCardExistTakeEffect) {
    m_widget.resize(400, 300);
    QCoreApplication::processEvents();
    struct Overlay {
        std::atomic<int> count{0};
        std::atomic<double> scale{0};
        static int32_t OnDraw(QPainter* painter, const RECT*, void* user) {
            auto* self = static_cast<Overlay*>(user);
            self->scale = painter->worldTransform().m11();
            ++self->count;
            return 1;
        }
    } overlay;
    const std::string snap = g_media->main.folder.File("worker.bmp");
    const RECT quarter{0, 0, 176, 144};
    // The user-interface thread does not dispatch until the worker has opened,
    // set everything and fed its first pictures.
    std::thread opener([&] {
        m_channel = Open(m_window);
        ASSERT_NE(m_channel, nullptr);
        EXPECT_EQ(Tav_RegisterDrawFun(m_channel, m_window, &Overlay::OnDraw, &overlay), 0);
        EXPECT_EQ(Tav_SetScreenScale(m_channel, m_window, 1), 0);
        EXPECT_EQ(Tav_SetDigitalZoom(m_channel, m_window, &quarter), 0);
        EXPECT_EQ(Tav_Snapshot(m_channel, m_window, snap.c_str()), 0);
        Feed(m_channel, MainFrames(0, 3, 1));
    });
    opener.join();
    ASSERT_NE(m_channel, nullptr);
    int32_t info[3] = {};
    ASSERT_EQ(Tav_GetVideoInfo(m_channel, info, m_window), 0);
    EXPECT_EQ(info[2], 1) << "the rate mode is the window's before its card exists";
    DispatchPending();
    QCoreApplication::processEvents();
    std::thread feeder([&] { Feed(m_channel, MainFrames(3, 5, 4)); });
    feeder.join();
    EXPECT_GT(overlay.count, 0) << "the draw callback was dropped";
    // 352 x 288 at its own aspect in 400 x 300 is 366 wide; a quarter of the picture fills it.
    EXPECT_NEAR(overlay.scale, 366.0 / 176, 0.01) << "the zoom was dropped";
    EXPECT_EQ(ReadFileBytes(snap).size(), 54u + 352 * 288 * 4) << "the snapshot was dropped";
    QImage shown = Shown(m_widget);
    EXPECT_EQ(shown.pixelColor(5, 150), QColor(Qt::black)) << "the rate mode was dropped";
    EXPECT_NE(shown.pixelColor(200, 150), QColor(Qt::black));
}

TEST_F(TavPlay, SnapshotIsTheNextPictureAsFfmpegDecodesIt) {
    const std::string all = g_media->main.folder.File("all.bgra");
    int status = 0;
    RunCommand(
        "/usr/bin/ffmpeg -nostdin -v error -y -i '" + g_media->main.path + "' -pix_fmt bgra -f rawvideo '" + all + "'",
        &status);
    ASSERT_EQ(status, 0);
    Bytes bgra = ReadFileBytes(all);
    const size_t pictureBytes = 352 * 288 * 4;
    ASSERT_EQ(bgra.size(), 15 * pictureBytes);

    m_channel = Open(m_window);
    const std::string snap = g_media->main.folder.File("snap.bmp");
    Feed(m_channel, MainFrames(0, 7, 1));
    ASSERT_EQ(Tav_Snapshot(m_channel, m_window, snap.c_str()), 0);
    EXPECT_TRUE(ReadFileBytes(snap).empty()) << "written only when the next picture is drawn";
    Feed(m_channel, MainFrames(7, 8, 8));
    Bytes file = ReadFileBytes(snap);
    ASSERT_EQ(file.size(), 54 + pictureBytes);
    const uint8_t* theirs = bgra.data() + 7 * pictureBytes;
    double total = 0;
    for (int row = 0; row < 288; ++row)
        for (int x = 0; x < 352; ++x)
            for (int c = 0; c < 3; ++c)
                total += std::abs(int(file[54 + (size_t(287 - row) * 352 + x) * 4 + c]) -
                                  int(theirs[(size_t(row) * 352 + x) * 4 + c]));
    EXPECT_LT(total / (352 * 288 * 3), 2.0);

    // Exactly: ffmpeg's own decoding of that picture, captured by a card of
    // its own, gives the same file, so the engine decoded the same pixels.
    const std::string yuvPath = g_media->main.folder.File("all.yuv");
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -y -i '" + g_media->main.path + "' -f rawvideo '" + yuvPath + "'",
               &status);
    ASSERT_EQ(status, 0);
    Bytes yuv = ReadFileBytes(yuvPath);
    const size_t yuvBytes = 352 * 288 * 3 / 2;
    ASSERT_EQ(yuv.size(), 15 * yuvBytes);
    const uint8_t* y = yuv.data() + 7 * yuvBytes;
    IVideoShow* card = CreateCard(nullptr, 352, 288, kVShowSurfaceYV12, m_window);
    ASSERT_NE(card, nullptr);
    const std::string reference = g_media->main.folder.File("reference.bmp");
    CaptureVideo(card, reference.c_str());
    RECT whole{0, 0, 352, 288};
    ASSERT_EQ(FillCardYUV(card, y, y + 352 * 288, y + 352 * 288 * 5 / 4, &whole, &whole), 0);
    CloseCard(card);
    EXPECT_TRUE(ReadFileBytes(reference) == file) << "the engine's picture differs from ffmpeg's";
}

TEST_F(TavPlay, SnapshotWithoutFurtherPicturesWritesNothing) {
    m_channel = Open(m_window);
    Feed(m_channel, MainFrames(0, 3, 1));
    const std::string snap = g_media->main.folder.File("never.bmp");
    ASSERT_EQ(Tav_Snapshot(m_channel, m_window, snap.c_str()), 0);
    Tav_CloseStream(m_channel);
    m_channel = nullptr;
    EXPECT_TRUE(ReadFileBytes(snap).empty());
}

TEST_F(TavPlay, PaintedPictureIsTheDecodedOne) {
    const std::string last = g_media->main.folder.File("last.bgra");
    int status = 0;
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -y -i '" + g_media->main.path +
                   "' -vf select='eq(n\\,4)' -pix_fmt bgra -f rawvideo '" + last + "'",
               &status);
    ASSERT_EQ(status, 0);
    Bytes bgra = ReadFileBytes(last);
    ASSERT_EQ(bgra.size(), 352u * 288 * 4);
    m_channel = Open(m_window);
    Feed(m_channel, MainFrames(0, 5, 1));
    QImage shown = Shown(m_widget).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.width(), 352);
    double total = 0;
    for (int row = 0; row < 288; ++row) {
        const uint8_t* ours = shown.constScanLine(row);
        for (int x = 0; x < 352 * 4; ++x)
            if (x % 4 != 3) total += std::abs(int(ours[x]) - int(bgra[size_t(row) * 352 * 4 + x]));
    }
    EXPECT_LT(total / (352 * 288 * 3), 3.0);
}

TEST_F(TavPlay, SmoothDisplayShowsEveryPictureOnItsThread) {
    m_channel = Open(m_window);
    DrawCounter counter;
    Tav_RegisterDrawFun(m_channel, m_window, &DrawCounter::OnDraw, &counter);
    ASSERT_EQ(Tav_StartSmooth(m_channel), 0);
    ASSERT_EQ(Tav_StartSmooth(m_channel), 0);
    Feed(m_channel, MainFrames(0, 10, 1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    PumpUntil([&] { return counter.count == 10 || std::chrono::steady_clock::now() > deadline; });
    EXPECT_EQ(counter.count, 10);
    // The window operations are not held up by the pacing.
    EXPECT_EQ(Tav_SetScreenScale(m_channel, m_window, 2), 0);
    ASSERT_EQ(Tav_StopSmooth(m_channel), 0);
    EXPECT_EQ(Tav_StopSmooth(m_channel), 0);
    EXPECT_NE(Shown(m_widget).pixelColor(176, 144), QColor(Qt::white));
}

// Smooth display keeps pictures at the size of a small cell; a snapshot is
// still of the whole picture, and a zoom still shows the picture's detail.
TEST_F(TavPlay, SmoothDisplayInASmallCellSnapshotsTheWholePicture) {
    m_widget.resize(176, 144);
    QCoreApplication::processEvents();
    m_channel = Open(m_window);
    DrawCounter counter;
    Tav_RegisterDrawFun(m_channel, m_window, &DrawCounter::OnDraw, &counter);
    ASSERT_EQ(Tav_StartSmooth(m_channel), 0);
    Feed(m_channel, MainFrames(0, 5, 1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    PumpUntil([&] { return counter.count == 5 || std::chrono::steady_clock::now() > deadline; });
    ASSERT_EQ(counter.count, 5);
    const std::string snap = g_media->main.folder.File("smooth.bmp");
    ASSERT_EQ(Tav_Snapshot(m_channel, m_window, snap.c_str()), 0);
    Feed(m_channel, MainFrames(5, 15, 6));
    PumpUntil([&] { return counter.count == 15 || std::chrono::steady_clock::now() > deadline; });
    EXPECT_EQ(counter.count, 15);
    EXPECT_EQ(ReadFileBytes(snap).size(), 54u + 352 * 288 * 4) << "the snapshot is of the whole picture";
    EXPECT_NE(Shown(m_widget).pixelColor(88, 72), QColor(Qt::white));
}

TEST_F(TavPlay, AudioNeedsAnAudioCodec) {
    m_channel = Open(m_window);
    uint8_t block[160] = {};
    EXPECT_EQ(Tav_InputAudio(m_channel, block, 160, 1, 8000), -1) << "no audio frame yet";
    EXPECT_EQ(Tav_StartSmooth(nullptr), -100);
    EXPECT_EQ(Tav_OpenAudio(0, 8000, 160), nullptr) << "no library decodes format 0";
    TavChannel audioOnly = Tav_OpenAudio(1, 8000, 160);
    ASSERT_NE(audioOnly, nullptr);
    EXPECT_EQ(Tav_StartSmooth(audioOnly), -100) << "no stream header";
    Tav_CloseStream(audioOnly);
}

// µ-law noise as the stream carries it, and ffmpeg's decoding of it: what
// the sound output must play.
struct MuLawNoise {
    std::string error;
    Bytes codes;
    std::vector<int16_t> samples;
};

MuLawNoise MakeMuLawNoise(const std::string& name, const char* seconds, int seed) {
    MuLawNoise noise;
    const std::string codes = g_media->main.folder.File(name + ".ulaw"), pcm = g_media->main.folder.File(name + ".pcm");
    int status = 0;
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i anoisesrc=r=8000:a=0.3:seed=" + std::to_string(seed) +
                   " -t " + seconds + " -f mulaw '" + codes + "' && /usr/bin/ffmpeg -nostdin -v error -y -f mulaw " +
                   "-ar 8000 -i '" + codes + "' -f s16le '" + pcm + "'",
               &status);
    if (status != 0) noise.error = "ffmpeg could not make the noise";
    noise.codes = ReadFileBytes(codes);
    Bytes decoded = ReadFileBytes(pcm);
    noise.samples.resize(decoded.size() / 2);
    std::memcpy(noise.samples.data(), decoded.data(), noise.samples.size() * 2);
    return noise;
}

// The samples without silence: on a loaded machine the sound server fills an
// underrun with zeros between two blocks, which is no fault of the player.
std::vector<int16_t> WithoutSilence(const std::vector<int16_t>& samples) {
    std::vector<int16_t> kept;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(kept), [](int16_t s) { return s != 0; });
    return kept;
}

// Whether the sink's samples hold the noise's, in order (silence aside).
bool SinkHoldsNoise(const std::vector<int16_t>& sink, const void* context) {
    const auto played = WithoutSilence(static_cast<const MuLawNoise*>(context)->samples);
    const auto heard = WithoutSilence(sink);
    return std::search(heard.begin(), heard.end(), played.begin(), played.end()) != heard.end();
}

TEST_F(TavPlay, StreamAudioIsPlayedOnTheSoundOutput) {
    PulseTestServer pulse;
    std::string error = pulse.Start();
    ASSERT_TRUE(error.empty()) << error;
    const MuLawNoise noise = MakeMuLawNoise("noise", "0.4", 3);
    ASSERT_TRUE(noise.error.empty()) << noise.error;
    ASSERT_EQ(noise.codes.size(), 3200u);

    m_channel = Open(m_window);
    for (size_t at = 0; at < noise.codes.size(); at += 320) {
        Bytes frame = WrapFrame(Bytes(noise.codes.begin() + long(at), noise.codes.begin() + long(at + 320)),
                                uint32_t(at / 320), kZFrameTypeAudio, kZFrameCodecPcmu, 8000, 0);
        ASSERT_EQ(Tav_InputData(m_channel, frame.data(), int32_t(frame.size())), 320);
    }
    std::vector<int16_t> sink = pulse.ReadSink(&SinkHoldsNoise, &noise, 10000);
    EXPECT_TRUE(SinkHoldsNoise(sink, &noise)) << sink.size() << " samples read without ours";
    Tav_CloseStream(m_channel);
    m_channel = nullptr;
}

// Sound as it really comes: two seconds at once (a stalled network catching
// up), in even or alternating block lengths, between video frames.
struct BurstCase {
    const char* name;
    std::vector<size_t> blockLengths;  // used in turn
};

class TavPlaySoundBurst : public TavPlay, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(TavPlaySoundBurst, VideoNeverWaitsAndEverySampleIsPlayed) {
    PulseTestServer pulse;
    std::string error = pulse.Start();
    ASSERT_TRUE(error.empty()) << error;
    const MuLawNoise noise = MakeMuLawNoise("burst", "2", 5);
    ASSERT_TRUE(noise.error.empty()) << noise.error;
    const Bytes& codes = noise.codes;
    ASSERT_EQ(codes.size(), 16000u);

    m_channel = Open(m_window);
    DrawCounter counter;
    ASSERT_EQ(Tav_RegisterDrawFun(m_channel, m_window, &DrawCounter::OnDraw, &counter), 0);
    const std::vector<Bytes> video = MainFrames(0, 15, 1);
    size_t videoFed = 0;
    const auto begin = std::chrono::steady_clock::now();
    size_t at = 0;
    for (uint32_t number = 0; at < codes.size(); ++number) {
        const size_t length =
            std::min(GetParam().blockLengths[number % GetParam().blockLengths.size()], codes.size() - at);
        Bytes frame = WrapFrame(Bytes(codes.begin() + long(at), codes.begin() + long(at + length)), number,
                                kZFrameTypeAudio, kZFrameCodecPcmu, 8000, 0);
        ASSERT_EQ(Tav_InputData(m_channel, frame.data(), int32_t(frame.size())), int32_t(length));
        at += length;
        if (number % 4 == 3 && videoFed < video.size()) {
            const Bytes& picture = video[videoFed++];
            ASSERT_EQ(Tav_InputData(m_channel, picture.data(), int32_t(picture.size())), 0);
        }
    }
    const auto fedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    // Two seconds of sound: an input that waited for the sound output would take most of them.
    EXPECT_LT(fedMs, 1000) << "the input waited for the sound output";
    EXPECT_EQ(counter.count, int(videoFed));

    std::vector<int16_t> sink = pulse.ReadSink(&SinkHoldsNoise, &noise, 15000);
    EXPECT_TRUE(SinkHoldsNoise(sink, &noise)) << sink.size() << " samples read without all of ours in order";
    Tav_CloseStream(m_channel);
    m_channel = nullptr;
}

// A sound server that stops answering (its process stopped) while the
// channel's sound thread waits to write: closing the channel does not wait
// for the server.
bool HeardLoudSound(const std::vector<int16_t>& sink, const void*) {
    int loud = 0;
    for (int16_t sample : sink)
        if (sample > 4000 || sample < -4000) ++loud;
    return loud > 400;
}

TEST_F(TavPlay, ClosingTheStreamDoesNotWaitForAStalledSoundServer) {
    PulseTestServer pulse;
    std::string error = pulse.Start();
    ASSERT_TRUE(error.empty()) << error;
    m_channel = Open(m_window);
    // Three seconds at once (µ-law 0x20 is loud): the sound thread writes what the server takes.
    for (uint32_t number = 0; number < 75; ++number) {
        Bytes frame = WrapFrame(Bytes(320, 0x20), number, kZFrameTypeAudio, kZFrameCodecPcmu, 8000, 0);
        ASSERT_EQ(Tav_InputData(m_channel, frame.data(), int32_t(frame.size())), 320);
    }
    ASSERT_TRUE(HeardLoudSound(pulse.ReadSink(&HeardLoudSound, nullptr, 10000), nullptr));
    pulse.Stall(8000);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the sound thread now waits for room
    const auto before = std::chrono::steady_clock::now();
    Tav_CloseStream(m_channel);
    m_channel = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(Sound, TavPlaySoundBurst,
                         ::testing::Values(BurstCase{"EvenBlocks", {320}}, BurstCase{"AlternatingBlocks", {320, 160}}),
                         [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

TEST_F(TavPlay, ShortOrOverlongFramesAreIgnored) {
    m_channel = Open(m_window);
    DrawCounter counter;
    Tav_RegisterDrawFun(m_channel, m_window, &DrawCounter::OnDraw, &counter);
    Bytes frame = MainFrames(0, 1, 1)[0];
    EXPECT_EQ(Tav_InputData(m_channel, frame.data(), 20), 0);
    EXPECT_EQ(Tav_InputData(m_channel, frame.data(), int32_t(frame.size()) - 1), 0);  // payload runs past the end
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(Tav_InputData(m_channel, frame.data(), int32_t(frame.size())), 0);
    EXPECT_EQ(counter.count, 1);
}

TEST_F(TavPlay, WindowOperationsGiveUpAfter100MsWhileAPictureIsDrawn) {
    m_channel = Open(m_window);
    // The draw callback runs while the channel is held for the picture.
    struct Busy {
        TavChannel channel;
        HWND window;
        std::atomic<int32_t> result{1};
        static int32_t OnDraw(QPainter*, const RECT*, void* user) {
            auto* self = static_cast<Busy*>(user);
            if (self->result == 1) {
                std::thread other([self] { self->result = Tav_SetScreenScale(self->channel, self->window, 2); });
                other.join();
            }
            return 1;
        }
    } busy{m_channel, m_window};
    ASSERT_EQ(Tav_RegisterDrawFun(m_channel, m_window, &Busy::OnDraw, &busy), 0);
    Feed(m_channel, MainFrames(0, 1, 1));
    EXPECT_EQ(busy.result, -101);
    EXPECT_EQ(Tav_SetScreenScale(m_channel, m_window, 2), 0);
}

}  // namespace
