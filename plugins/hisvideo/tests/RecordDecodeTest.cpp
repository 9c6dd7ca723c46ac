// A playback session with the maker's real adapter in an offscreen window:
// the picture it shows of a recording served by the GStreamer server matches
// ffmpeg's decoding of the same file.
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/loader/DecoderModules.h"
#include "plugins/hisvideo/engine/CFileCodec.h"
#include "plugins/hisvideo/tests/SessionTestSupport.h"
#include "tests/support/InstallFolder.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Keeps the window layer and Qt's painting going for `ms` or until `done`.
void PumpUntil(const std::function<bool()>& done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && !done()) {
        DispatchPending();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(RecordDecode, TheRealAdaptersPictureMatchesFfmpegsDecoding) {
    TempFolder media("hisvideo-decode");
    std::string file = media.File("bars.mkv");
    int status = 0;
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    // A still picture, so the picture on show is every picture of the record.
    RunCommand(
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i smptebars=size=320x240:rate=25 -f lavfi -i "
        "sine=sample_rate=8000 -t 4 -c:v libx264 -preset ultrafast -g 25 -bf 0 -pix_fmt yuv420p -c:a pcm_alaw "
        "-ar 8000 -ac 1 '" +
            file + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    std::string raw = media.File("first.rgb");
    RunCommand("ffmpeg -nostdin -loglevel error -y -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + raw +
                   "' 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    Bytes reference = ReadFileBytes(raw);
    ASSERT_EQ(reference.size(), size_t(kWidth * kHeight * 3));

    RtspTestServer server(RecordServerOptions(file, true));
    StartRecordServer(server);
    SetDecoderFolder(InstallFolder());
    TempFolder plugin("hisvideo-decode-plugin");
    auto window = std::make_unique<QWidget>();
    window->resize(kWidth, kHeight);
    window->show();
    NoticeCollector notices;
    CFileCodec* session = CFileCodec::Create();
    session->SetPluginFolder(plugin.Path() + "/");
    session->SetupPlay(WindowHandle(window.get()), RecordOn(server.Url(), 4), &NoticeCollector::Proc, &notices, nullptr,
                       nullptr);
    PumpUntil([&] { return notices.WaitFor([](const Notice& n) { return n.kind == kNoticeFeeding; }, 0); }, 20000);
    ASSERT_TRUE(notices.WaitFor([](const Notice& n) { return n.kind == kNoticeFeeding; }, 0));
    PumpUntil([] { return false; }, 1500);
    QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB888);
    session->Stop();
    session->Release();
    // The window goes before the adapter's code is unloaded: Qt still calls into it while the window closes.
    window.reset();
    DispatchPending();
    FreeDecPlayModules();

    ASSERT_EQ(shown.width(), kWidth);
    ASSERT_EQ(shown.height(), kHeight);
    double difference = 0;
    for (int y = 0; y < kHeight; ++y) {
        const uchar* line = shown.constScanLine(y);
        for (int x = 0; x < kWidth * 3; ++x) difference += std::abs(int(line[x]) - int(reference[y * kWidth * 3 + x]));
    }
    double mean = difference / (kWidth * kHeight * 3);
    std::printf("mean difference from ffmpeg's picture: %.2f of 255\n", mean);
    EXPECT_LT(mean, 6.0);
}

}  // namespace
