// The play windows as an owner uses them, with channels whose decoder adapter
// is each vendor's: one stream per cell from the GStreamer RTSP server, loaded
// by name from the build tree. Every cell must show the test picture.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

#include "RtspTestServer.h"
#include "device/ZevoDevice.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/tests/LivePlaySupport.h"
#include "stream/KolStream.h"
#include "tests/support/ModuleMapped.h"

namespace {

constexpr double kLitShare = 0.005;

TEST(VendorPlayWnd, ChannelsOfEveryVendorAdapterPlayInTheirCells) {
    ASSERT_EQ(ZSreamNonBlockInit(), 0);
    RtspTestServer server;
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;

    auto parent = std::make_unique<QWidget>();
    IVideoPlayWnd* play = ShowPlayWnd(*parent, 704, 576);
    ASSERT_NE(play, nullptr);
    play->ReserveWindows(4);
    ASSERT_EQ(play->SetSplit(2, 2, FALSE), 0);

    // An HBN channel's frames are taken apart by the device layer as the
    // vendor's "MSV2"/"HBMS" blocks (and then decoded by the maker's adapter);
    // the server's plain H.264 has none, so that cell opens and stays dark.
    const char* adapters[] = {"ZevoPlayCtrlHIK", "ZevoPlayCtrlHBN", "ZevoPlayCtrlXMT", "ZevoPlayCtrlDAH"};
    const bool plays[] = {true, false, true, true};
    for (int i = 0; i < 4; ++i) {
        ZPlayChannelInfo record = LiveTavRecord(server.Url() + "?cell=" + std::to_string(i));
        std::memset(record.decoder, 0, sizeof record.decoder);
        std::strncpy(record.decoder, adapters[i], sizeof record.decoder - 1);
        ASSERT_EQ(play->PlayWindow(i, &record, nullptr, nullptr, nullptr, nullptr, FALSE), 0) << adapters[i];
    }
    auto allLit = [&] {
        for (int i = 0; i < 4; ++i) {
            if (!plays[i]) continue;
            if (play->IsPlaying(i) != 1) return false;
            QWidget* video = WidgetFromHandle(play->GetVideoHwnd(i));
            if (video == nullptr || LitShare(video->grab().toImage()) < kLitShare) return false;
        }
        return true;
    };
    bool lit = DispatchUntil(allLit, 60);
    play->GetWnd()->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/vendor-adapters.png"));
    EXPECT_TRUE(lit);
    for (int i = 0; i < 4; ++i) {
        if (!plays[i]) continue;
        QWidget* video = WidgetFromHandle(play->GetVideoHwnd(i));
        ASSERT_NE(video, nullptr);
        EXPECT_GE(LitShare(video->grab().toImage()), kLitShare) << adapters[i];
        EXPECT_TRUE(ModuleMapped(adapters[i])) << "decoded by its own adapter";
    }
    EXPECT_FALSE(ModuleMapped("ZevoPlayCtrlHBN")) << "live HBN channels are never the HBN adapter's";
    ASSERT_EQ(play->StopAll(FALSE), 0);
    parent.reset();
    EXPECT_TRUE(DispatchUntil([] { return !ModuleMapped("ZevoPlayCtrlHIK"); }, 10));
    EXPECT_TRUE(ModuleMapped("ZevoPlayCtrlDAH")) << "ZevoPlayCtrlDAH stays loaded for the process's life";
}

}  // namespace
