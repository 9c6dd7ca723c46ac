// The road an operator takes: a double click on a channel in the panel plays
// the simulator's channel, served by the GStreamer RTSP server, in the
// selected cell of the real play window.
#include <QImage>

#include "RtspTestServer.h"
#include "device/ZevoDevice.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/organ/tests/OrganTestSupport.h"
#include "stream/KolStream.h"

namespace {

// The share of sampled pixels that are not black: the test picture is a white ball over black.
double LitShare(const QImage& picture) {
    if (picture.isNull()) return 0;
    int lit = 0, samples = 0;
    for (int y = 2; y < picture.height() - 2; y += 3) {
        for (int x = 2; x < picture.width() - 2; x += 3) {
            const QRgb pixel = picture.pixel(x, y);
            lit += qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 60;
            ++samples;
        }
    }
    return samples ? double(lit) / samples : 0;
}

class OrganLiveTest : public PanelFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(ZSreamNonBlockInit(), 0);
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        PanelFixture::SetUp();
        deviceSettings.mediaUrlTemplate = server.Url() + "?channel={guId}";
        cmssim::InstallDeviceHandlers(sim, deviceSettings);

        // The real play window, in place of the recording one.
        views.resize(640, 480);
        realPlayWnd = ZCreatePlayWnd();
        ASSERT_NE(realPlayWnd, nullptr);
        const RECT rect{0, 0, 640, 480};
        ASSERT_EQ(realPlayWnd->Create(WindowHandle(&views), &rect, 100), 0);
        realPlayWnd->ReserveWindows(4);
        ASSERT_EQ(realPlayWnd->SetSplit(2, 2, FALSE), 0);
        views.show();
        owner.playWnd = realPlayWnd;
        owner.transport = ZSTREAM_TRANSPORT_INTERLEAVED;
    }
    void TearDown() override {
        PanelFixture::TearDown();
        if (realPlayWnd) realPlayWnd->StopAll(TRUE);
        server.Stop();
    }

    RtspTestServer server;
    QWidget views;
    IVideoPlayWnd* realPlayWnd = nullptr;
};

TEST_F(OrganLiveTest, DoubleClickShowsTheCameraInTheSelectedCell) {
    Login();
    realPlayWnd->SelectWindow(2);
    TreeNotice(kNodeTreeDoubleClick, Node(ChannelId(kHall, 1)));
    auto lit = [&] {
        if (realPlayWnd->IsPlaying(2) != 1) return false;
        QWidget* video = WidgetFromHandle(realPlayWnd->GetVideoHwnd(2));
        return video && LitShare(video->grab().toImage()) >= 0.005;
    };
    const bool shown = DispatchUntil(lit, 60000);
    realPlayWnd->GetWnd()->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/organ-live.png"));
    EXPECT_TRUE(shown);
    ZPlayChannelInfo info{};
    ASSERT_EQ(realPlayWnd->GetChannelInfo(2, &info), 0);
    EXPECT_EQ(std::string(info.channelId), ChannelId(kHall, 1));
    EXPECT_EQ(realPlayWnd->IsPlaying(0), 0);
}

}  // namespace
