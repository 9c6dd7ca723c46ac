// The library as an owner uses it: ZCreatePlayWnd, the real split layout,
// offscreen, with every cell playing its own stream from the GStreamer RTSP
// server in layouts of 1, 4, 9, 16 and 36 cells. Screenshots of each layout go
// to the test artifacts; every cell must show the test picture (not black).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "RtspTestServer.h"
#include "device/ZevoDevice.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/tests/LivePlaySupport.h"
#include "stream/KolStream.h"
#include "tests/support/ModuleMapped.h"

namespace {

constexpr double kLitShare = 0.005;

// What a cell that shows nothing tells of itself: whether it plays, and
// whether its decoder runs and knows the picture's size.
std::string CellState(IVideoPlayWnd& play, int index) {
    std::string state = "playing " + std::to_string(play.IsPlaying(index));
    IZevoPlayCtrl* decoder = play.GetDecoder(index);
    if (!decoder) return state + ", no decoder";
    ZVideoInfo info{};
    const int32_t known = decoder->GetVideoInfo(&info, play.GetVideoHwnd(index));
    state += ", decoder picture " +
             (known == 0 ? std::to_string(info.width) + "x" + std::to_string(info.height) : std::string("unknown"));
    decoder->Release();
    return state;
}

}  // namespace

TEST(PlayWndOffscreen, EveryCellOfEveryLayoutShowsItsStream) {
    ASSERT_EQ(ZSreamNonBlockInit(), 0);
    // 36 cells join and leave at once: each gets a stream of its own.
    RtspTestServer server{RtspTestServerOptions::Unshared()};
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;

    auto parent = std::make_unique<QWidget>();
    IVideoPlayWnd* play = ShowPlayWnd(*parent, 960, 720);
    ASSERT_NE(play, nullptr);
    play->ReserveWindows(36);  // the owner reserves the cells of its largest layout

    for (int cells : {1, 4, 9, 16, 36}) {
        SCOPED_TRACE(cells);
        int side = int(std::lround(std::sqrt(cells)));
        ASSERT_EQ(play->SetSplit(side, side, FALSE), 0);
        ASSERT_EQ(play->GetTotalWindowCount(), cells);
        for (int i = 0; i < cells; ++i) {
            // A query of its own per cell: separate requests, so every cell opens its own stream.
            ZPlayChannelInfo record = LiveTavRecord(server.Url() + "?cell=" + std::to_string(cells * 100 + i));
            ASSERT_EQ(play->PlayWindow(i, &record, nullptr, nullptr, nullptr, nullptr, FALSE), 0);
        }
        auto allLit = [&] {
            for (int i = 0; i < cells; ++i) {
                if (play->IsPlaying(i) != 1) return false;
                QWidget* video = WidgetFromHandle(play->GetVideoHwnd(i));
                if (video == nullptr || LitShare(video->grab().toImage()) < kLitShare) return false;
            }
            return true;
        };
        bool lit = DispatchUntil(allLit, 60);
        play->GetWnd()->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/playwnd-" +
                                                           std::to_string(cells) + "-cells.png"));
        EXPECT_TRUE(lit);
        // Whether the test server still answers tells a hung peer from a fault of ours.
        if (!lit) {
            EXPECT_TRUE(server.Answers(3000)) << "the test server no longer answers OPTIONS";
        }
        for (int i = 0; i < cells; ++i) {
            QWidget* video = WidgetFromHandle(play->GetVideoHwnd(i));
            ASSERT_NE(video, nullptr);
            EXPECT_GE(LitShare(video->grab().toImage()), kLitShare) << "cell " << i << ": " << CellState(*play, i);
        }
        ASSERT_EQ(play->StopAll(FALSE), 0);
        EXPECT_EQ(play->IsPlaying(0), 0);
    }

    SCOPED_TRACE("the owner destroys the window: the play window goes and the adapter is unloaded");
    EXPECT_TRUE(ModuleMapped("ZevoPlayCtrlTav"));
    parent.reset();
    EXPECT_TRUE(DispatchUntil([] { return !ModuleMapped("ZevoPlayCtrlTav"); }, 10));
}
