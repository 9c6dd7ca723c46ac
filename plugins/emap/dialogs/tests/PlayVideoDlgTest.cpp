// The map's video pop-ups headless against real peers: the CMS simulator
// answers the media-URL query with the GStreamer test camera's URL, and the
// pop-up's play window plays it. Re-aiming, the detail dialog, the owner's
// table and closing while the stream runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <functional>
#include <string>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "device/ZevoDevice.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/loader/DecoderModules.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/emap/dialogs/CMapVideoPopups.h"
#include "plugins/emap/dialogs/CPlayDetailDlg.h"
#include "plugins/emap/dialogs/CPlayVideoDlg.h"
#include "tests/support/PluginTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/rtsp/RtspTestServer.h"

namespace {

constexpr const char* kGuId = "PU00000000000001-AV-0-01";
constexpr const char* kDomain = "1000";
constexpr const char* kSession = "session-7";

MapVideoRequest Request(const std::string& playKey, const std::string& name = "Gate") {
    MapVideoRequest request;
    request.guId = kGuId;
    request.name = name;
    request.domainId = kDomain;
    request.domainPath = "";
    request.playKey = playKey;
    request.popupKey = request.guId + request.domainId;
    return request;
}

// Waits like DispatchFor and lets windows closed meanwhile go (their deletion
// waits for the event loop, which the test's waiting does not enter).
bool WaitFor(const std::function<bool()>& done, int seconds) {
    return DispatchUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return done();
        },
        seconds);
}

// Keeps a picture of the window among the run's artefacts.
void SaveScreenshot(QWidget* window, const char* name) {
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(window->grab().save(QString(ZEVO_ARTIFACT_DIR) + "/" + name));
}

// Percent of the widget in the empty cell's grey (179).
int GreyShare(QWidget* widget) {
    if (!widget) return 0;
    const QImage image = widget->grab().toImage();
    int grey = 0, total = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            ++total;
            grey += std::abs(c.red() - 179) < 12 && std::abs(c.green() - 179) < 12 && std::abs(c.blue() - 179) < 12;
        }
    }
    return total ? grey * 100 / total : 0;
}

// The camera's picture is a white ball on black; an empty cell is grey.
bool ShowsCamera(QWidget* widget) {
    if (!widget || widget->width() < 40 || widget->height() < 40) return false;
    const QImage image = widget->grab().toImage();
    int black = 0, white = 0, total = 0;
    for (int y = 10; y < image.height() - 10; y += 4) {
        for (int x = 10; x < image.width() - 10; x += 4) {
            const QColor c = image.pixelColor(x, y);
            ++total;
            black += std::max({c.red(), c.green(), c.blue()}) < 40;
            white += std::min({c.red(), c.green(), c.blue()}) > 215;
        }
    }
    return total > 0 && black * 100 / total >= 60 && white > 0;
}

class PlayVideoDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        ASSERT_EQ(ZSreamNonBlockInit(), 0);  // as the client starts the stream library
        // The adapter stays loaded for the run: unloading it with the last play
        // window leaves what it allocated for itself, which would hide our own leaks.
        static const bool held = [] {
            HoldDecPlayModules();
            return true;
        }();
        (void)held;
        std::string error;
        ASSERT_TRUE(camera.Start(error)) << error;
        // Only the channel's main stream and its first sub-stream have media.
        cmssim::SimDeviceSettings device;
        device.mediaUrls[kGuId] = camera.Url();
        // The sub-stream's URL names its level, as the play window's level switch expects.
        device.mediaUrls["PU00000000000001-AV-1-01"] = camera.Url() + "?level=1";
        cmssim::InstallDeviceHandlers(sim, device);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        command = ZevoCreateCommand();
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
        layer.setGeometry(50, 40, 920, 620);
        layer.show();
        popups = std::make_unique<CMapVideoPopups>(layer, [] { return ZCreatePlayWnd(); });
    }
    void TearDown() override {
        popups.reset();
        // Closed pop-ups go on the next turns, their play windows' objects after them.
        WaitFor([&] { return layer.findChildren<CPlayVideoDlg*>().isEmpty(); }, 10);
        DispatchPending();
        if (command) command->Release();
        sim.Stop();
        camera.Stop();
        ZStreamNonBlockUninit();
    }

    static QWidget* Cells(CPlayVideoDlg* popup) {
        return popup && popup->PlayWnd() ? popup->PlayWnd()->GetWnd() : nullptr;
    }
    bool PlaysCamera(CPlayVideoDlg* popup) {
        return DispatchUntil([&] { return ShowsCamera(Cells(popup)); }, 30);
    }
    std::string ChannelPlaying(CPlayVideoDlg* popup) {
        ZPlayChannelInfo info{};
        if (!popup->PlayWnd() || popup->PlayWnd()->GetChannelInfo(0, &info) != 0) return "";
        return TextFromField(info.channelId, sizeof info.channelId);
    }

    RtspTestServer camera{RtspTestServerOptions::Unshared()};  // pop-ups come and go many at a time
    cmssim::CmsSimulator sim;
    IZevoCommand* command = nullptr;
    QWidget layer;
    std::unique_ptr<CMapVideoPopups> popups;
};

TEST_F(PlayVideoDlgTest, PopupAsksTheCmsAsTheSessionAndPlaysTheCamera) {
    CPlayVideoDlg* popup = popups->Open(Request(kGuId), command, kSession);
    ASSERT_NE(popup, nullptr);
    const auto asked = sim.RequestsOfType("GetMediaURL");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.Field("guId").value_or(""), kGuId);
    EXPECT_EQ(asked[0].message.Field("sessionId").value_or(""), kSession);
    EXPECT_EQ(asked[0].message.Field("domainId").value_or(""), kDomain);
    EXPECT_EQ(popup->GetCaptionText(), "Gate");
    EXPECT_EQ(popup->accessibleName(), "Gate");
    // The first pop-up of a 920 x 620 layer: a third of it less the gaps, at its top-left plus 5.
    EXPECT_EQ(popup->geometry(), QRect(layer.mapToGlobal(QPoint(5, 5)), QSize(300, 200)));
    EXPECT_TRUE(PlaysCamera(popup));
    SaveScreenshot(popup, "emap-video-popup.png");
    EXPECT_EQ(ChannelPlaying(popup), kGuId);
    // The play window fills the content rectangle.
    EXPECT_EQ(Cells(popup)->geometry(), popup->ContentRect());
}

TEST_F(PlayVideoDlgTest, OpeningAgainBringsTheSamePopupForwardWithoutAskingAgain) {
    CPlayVideoDlg* first = popups->Open(Request(kGuId), command, kSession);
    CPlayVideoDlg* again = popups->Open(Request(kGuId), command, kSession);
    EXPECT_EQ(first, again);
    EXPECT_EQ(popups->Count(), 1u);
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").size(), 1u);
    // Another channel goes to the next place of the grid.
    MapVideoRequest other = Request("PU00000000000001-AV-0-02", "Yard");
    other.guId = "PU00000000000001-AV-0-02";
    other.popupKey = other.guId + kDomain;
    CPlayVideoDlg* second = popups->Open(other, command, kSession);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->geometry(), QRect(layer.mapToGlobal(QPoint(310, 5)), QSize(300, 200)));
}

TEST_F(PlayVideoDlgTest, ReaimingAtAnotherStreamPlaysItsAnswer) {
    CPlayVideoDlg* popup = popups->Open(Request(kGuId), command, kSession);
    ASSERT_TRUE(PlaysCamera(popup));
    EXPECT_EQ(popups->Open(Request("PU00000000000001-AV-1-01"), command, kSession), popup);
    EXPECT_EQ(popup->GetPlayKey(), "PU00000000000001-AV-1-01");
    const auto asked = sim.RequestsOfType("GetMediaURL");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].message.Field("guId").value_or(""), "PU00000000000001-AV-1-01");
    EXPECT_TRUE(WaitFor([&] { return ChannelPlaying(popup) == "PU00000000000001-AV-1-01"; }, 10));
    EXPECT_TRUE(PlaysCamera(popup));
}

TEST_F(PlayVideoDlgTest, FailedRequeryStopsTheOldStreamAndShowsThePlayError) {
    CPlayVideoDlg* popup = popups->Open(Request(kGuId), command, kSession);
    ASSERT_TRUE(PlaysCamera(popup));
    // The second sub-stream has no media: the CMS refuses it.
    popups->Open(Request("PU00000000000001-AV-2-01"), command, kSession);
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").size(), 2u);
    EXPECT_EQ(popup->GetPlayKey(), "PU00000000000001-AV-2-01");
    EXPECT_EQ(TextFromField(popup->Answer().url, sizeof popup->Answer().url), "");
    EXPECT_EQ(popup->PlayWnd()->IsPlaying(0), 0);
    // The cell goes back to its grey face with the message.
    EXPECT_TRUE(WaitFor([&] { return GreyShare(Cells(popup)) >= 60; }, 10)) << GreyShare(Cells(popup));
    SaveScreenshot(popup, "emap-video-popup-no-url.png");
    EXPECT_EQ(ChannelPlaying(popup), "");
    EXPECT_EQ(popups->Count(), 1u);  // it stays open, in the table
}

TEST_F(PlayVideoDlgTest, AdaptivePopupPlaysTheFirstSubStreamAndTheMainStreamWhileMaximised) {
    CPlayVideoDlg* popup = popups->Open(Request("PU00000000000001-AV-8-01"), command, kSession);
    const auto asked = sim.RequestsOfType("GetMediaURL");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.Field("guId").value_or(""), "PU00000000000001-AV-1-01");
    EXPECT_EQ(popup->StreamKind(), 8);
    EXPECT_TRUE(PlaysCamera(popup));
    ZPlayChannelInfo info{};
    ASSERT_EQ(popup->PlayWnd()->GetChannelInfo(0, &info), 0);
    EXPECT_EQ(TextFromField(info.channelId, sizeof info.channelId), "PU00000000000001-AV-1-01");
    EXPECT_EQ(info.streamLevelMode, 8);
    // Maximised it plays the main stream, restored the first sub-stream again.
    popup->ToggleMaximise();
    EXPECT_TRUE(WaitFor([&] { return ChannelPlaying(popup) == kGuId; }, 20)) << ChannelPlaying(popup);
    EXPECT_TRUE(PlaysCamera(popup));
    popup->ToggleMaximise();
    EXPECT_TRUE(WaitFor([&] { return ChannelPlaying(popup) == "PU00000000000001-AV-1-01"; }, 20))
        << ChannelPlaying(popup);
}

TEST_F(PlayVideoDlgTest, DetailDialogShowsKindKeyAndNameOfThePopupItCameFrom) {
    CPlayVideoDlg* sub = popups->Open(Request("PU00000000000001-AV-2-01", "Gate"), command, kSession);
    SendMessage(WindowHandle(sub), WM_COMMAND, CZPublicDlgEx::kMenuDetail, 0);
    CPlayDetailDlg* detail = popups->Detail();
    ASSERT_NE(detail, nullptr);
    DispatchPending();
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->GetCaptionText(), "Play details");
    EXPECT_EQ(detail->StreamKindText(), "Second sub-stream");
    EXPECT_EQ(detail->KeyText(), "PU00000000000001-AV-2-01");
    EXPECT_EQ(detail->ChannelNameText(), "Gate");
    SaveScreenshot(detail, "emap-play-detail.png");
    EXPECT_FALSE(detail->CancelButton().isVisible());
    EXPECT_EQ(detail->OkButton().x() + detail->OkButton().width() / 2, detail->width() / 2);

    MapVideoRequest other = Request(kGuId, "Yard");
    other.guId = "PU00000000000009-AV-0-01";
    other.playKey = "PU00000000000009-AV-0-01";
    other.popupKey = other.guId + kDomain;
    CPlayVideoDlg* main = popups->Open(other, command, kSession);
    SendMessage(WindowHandle(main), WM_COMMAND, CZPublicDlgEx::kMenuDetail, 0);
    EXPECT_EQ(popups->Detail(), detail);
    EXPECT_EQ(detail->StreamKindText(), "Main stream");
    EXPECT_EQ(detail->KeyText(), "PU00000000000009-AV-0-01");
    EXPECT_EQ(detail->ChannelNameText(), "Yard");

    // OK closes it; the next detail makes it anew.
    SendMessage(WindowHandle(detail), WM_COMMAND, IDC_PUBLIC_OK, 0);
    EXPECT_TRUE(WaitFor([&] { return popups->Detail() == nullptr; }, 5));
}

TEST_F(PlayVideoDlgTest, OperatorCloseLeavesTheTableAndCloseAllClosesEveryPopupQuietly) {
    CPlayVideoDlg* popup = popups->Open(Request(kGuId), command, kSession);
    QPointer<CPlayVideoDlg> watched(popup);
    SendMessage(WindowHandle(popup), WM_COMMAND, CZPublicDlgEx::kCloseButton, 0);
    EXPECT_EQ(popups->Count(), 0u);
    EXPECT_TRUE(WaitFor([&] { return watched.isNull(); }, 5));
    // The next request opens a new pop-up.
    CPlayVideoDlg* next = popups->Open(Request(kGuId), command, kSession);
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").size(), 2u);
    MapVideoRequest other = Request("PU00000000000001-AV-0-02", "Yard");
    other.popupKey = std::string("other") + kDomain;
    popups->Open(other, command, kSession);
    SendMessage(WindowHandle(next), WM_COMMAND, CZPublicDlgEx::kMenuDetail, 0);
    ASSERT_EQ(popups->Count(), 2u);
    popups->CloseAll();
    EXPECT_EQ(popups->Count(), 0u);
    EXPECT_EQ(popups->Detail(), nullptr);
    QPointer<CPlayVideoDlg> closing(next);
    EXPECT_TRUE(WaitFor([&] { return closing.isNull(); }, 5));
}

TEST_F(PlayVideoDlgTest, ClosingWhileTheStreamRunsHundredsOfTimes) {
    constexpr int kRounds = 200;
    for (int i = 0; i < kRounds; ++i) {
        CPlayVideoDlg* popup = popups->Open(Request(kGuId), command, kSession);
        ASSERT_NE(popup, nullptr);
        // A few turns of the loop: the stream is connecting or playing when the pop-up goes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5 * (i % 8));
        DispatchUntil([&] { return std::chrono::steady_clock::now() >= until; }, 2);
        if (i % 2 == 0)
            SendMessage(WindowHandle(popup), WM_COMMAND, CZPublicDlgEx::kCloseButton, 0);
        else
            popups->CloseAll();
        EXPECT_EQ(popups->Count(), 0u);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Still serving: one more plays.
    EXPECT_TRUE(PlaysCamera(popups->Open(Request(kGuId), command, kSession)));
}

}  // namespace
