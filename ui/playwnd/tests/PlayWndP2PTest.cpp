// A play window whose channel is reached through the P2P service: the
// window's stream session asks the P2P manager for a local port, and the
// RTSP test camera plays through the tunnel to a device registered with the
// test P2P server (the test device forwards the tunnel to the camera). The
// channel's own host is never reached: the camera listens on 127.0.0.1 only.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cstring>
#include <memory>
#include <string>

#include "CP2PTestDevice.h"
#include "CP2PTestServer.h"
#include "P2PServerTestSetting.h"
#include "RtspTestServer.h"
#include "device/ZevoDevice.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/tests/LivePlaySupport.h"
#include "stream/KolStream.h"

namespace {

constexpr double kLitShare = 0.005;

}  // namespace

TEST(PlayWndP2P, TheTestCameraPlaysThroughATunnelOfTheP2PManager) {
    ASSERT_EQ(ZSreamNonBlockInit(), 0);
    std::string error;
    RtspTestServer camera;
    ASSERT_TRUE(camera.Start(error)) << error;
    CP2PTestServer p2pServer;
    P2PTestServerOptions options;
    options.servers = 1;
    options.keepAliveInterval = 1;
    ASSERT_TRUE(p2pServer.Start(options, error)) << error;
    CP2PTestDevice device;
    ASSERT_TRUE(device.Start(p2pServer.Port(0), error)) << error;
    const std::string deviceId = device.Id();
    ASSERT_LE(deviceId.size(), sizeof(ZPlayChannelInfo::p2pId));  // a full field has no terminating zero
    SetP2PServerSetting(p2pServer.Port(0));

    auto parent = std::make_unique<QWidget>();
    IVideoPlayWnd* play = ShowPlayWnd(*parent, 640, 480);
    ASSERT_NE(play, nullptr);

    // The device's port is the camera's; its host is one the camera does not listen on.
    std::string url = camera.Url();
    url.replace(url.find("127.0.0.1"), std::strlen("127.0.0.1"), "127.0.0.2");
    ZPlayChannelInfo record = LiveTavRecord(url);
    record.connectType = kConnectTypeP2P;
    std::memcpy(record.p2pId, deviceId.data(), deviceId.size());
    ASSERT_EQ(play->PlayWindow(0, &record, nullptr, nullptr, nullptr, nullptr, FALSE), 0);

    auto lit = [&] {
        QWidget* video = WidgetFromHandle(play->GetVideoHwnd(0));
        return play->IsPlaying(0) == 1 && video != nullptr && LitShare(video->grab().toImage()) >= kLitShare;
    };
    const bool shown = DispatchUntil(lit, 60);
    play->GetWnd()->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/playwnd-p2p.png"));
    EXPECT_TRUE(shown) << "the camera's picture never showed";
    EXPECT_GE(device.OpenStreams(), 1) << "the stream does not run through the device's end of the tunnel";

    ASSERT_EQ(play->StopAll(FALSE), 0);
    // Destroying the window releases the manager, which closes the service and its tunnels.
    parent.reset();
    EXPECT_TRUE(DispatchUntil([&] { return device.OpenStreams() == 0; }, 20)) << "the tunnel's stream stays open";
}
