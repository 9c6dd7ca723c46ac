// The live view's PTZ dialog and 3D positioning: the right they need (and
// the rights of the other parts), the window they bind, and how the layer
// comes and goes over a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CZTreeCtrl.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/LayoutMessages.h"
#include "plugins/rtvideo/dialogs/CPTZControlExDlg.h"
#include "plugins/rtvideo/dialogs/CPTZControlPage.h"
#include "plugins/rtvideo/dialogs/CTalkManageDlg.h"
#include "plugins/rtvideo/dialogs/CTalkTreeWnd.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "plugins/rtvideo/view/CLive3DPositioning.h"
#include "plugins/rtvideo/view/CLivePtzDialog.h"
#include "plugins/rtvideo/view/CLiveTalk.h"
#include "plugins/rtvideo/view/CMyLayerWnd.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceState.h"

namespace {

ZPlayChannelInfo PtzChannel(const char* id, uint32_t ptz, const char* decoder = "ZevoPlayCtrlTav") {
    ZPlayChannelInfo info{};
    std::snprintf(info.channelId, sizeof info.channelId, "%s", id);
    std::snprintf(info.domainId, sizeof info.domainId, "domain-1");
    std::snprintf(info.decoder, sizeof info.decoder, "%s", decoder);
    info.ptz = ptz;
    return info;
}

class LivePtzViewTest : public ::testing::Test {
protected:
    void Open(const char* rights) {
        LoadEnglishTexts();
        view = CreateLiveView(host, parent, [this] { return &play; });
        parent.show();
        view->InitFromHost(nullptr, "session-1", "domain-1", "Domain", "area-1", "Root", rights);
        view->SetMessageBoxHook([this](const std::wstring& text, const std::wstring&, int style) {
            messages.push_back(WideToUtf8(text) + "/" + std::to_string(style));
            return 1;
        });
        play.TakeLog();
    }
    void Command(UINT id) { SendMessage(WindowHandle(view.get()), WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0); }
    LRESULT Mouse(int index, UINT message, int x = 100, int y = 100) {
        ZPlayWndNotice notice{};
        notice.code = PWN_MOUSE;
        notice.index = index;
        notice.message = message;
        notice.lParam = static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | static_cast<uint16_t>(x));
        SendMessage(WindowHandle(view.get()), WM_PLAYWND_NOTICE, 1, reinterpret_cast<LPARAM>(&notice));
        return notice.result;
    }

    FakeViewHost host;
    FakePlayWnd play;
    QWidget parent;
    std::unique_ptr<CZRTVideoView> view;
    std::vector<std::string> messages;
};

TEST_F(LivePtzViewTest, PtzButtonNeedsThePtzRight) {
    Open("1;3;5");
    Command(kFirstBottomButtonId + kPtzButton);
    EXPECT_EQ(view->Ptz().Dialog(), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("/48"), std::string::npos);
}

// Every part that needs a right refuses the same way without it: one message
// box with the refusal, and nothing opens.
TEST_F(LivePtzViewTest, EachPartRefusesWithTheOneMessageWithoutItsRight) {
    Open("1;2;3;7");  // none of the local media (0), PTZ (4), live view (5) and map (6) rights
    const UINT commands[] = {kCmdPtzDialog, kCmdTourPlan, kCmdEMapPreview, kCmdVideoCapture, kCmdStartRecord};
    for (const UINT command : commands) {
        SCOPED_TRACE(command);
        messages.clear();
        Command(command);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "You do not have the right to do this./" + std::to_string(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(view->Ptz().Dialog(), nullptr);
    EXPECT_TRUE(play.TakeLog().empty()) << "nothing was played, recorded or captured";
}

TEST_F(LivePtzViewTest, PtzDialogIsBoundToTheSelectedWindowAndFollowsClicks) {
    Open("1;4");
    const ZPlayChannelInfo first = PtzChannel("DEV0000000000001-AV-0-01", 1);
    const ZPlayChannelInfo second = PtzChannel("DEV0000000000002-AV-0-03", 1);
    play.SetPlaying(0, true, &first);
    play.SetPlaying(2, true, &second);
    Command(kCmdPtzDialog);
    ASSERT_NE(view->Ptz().Dialog(), nullptr);
    EXPECT_TRUE(view->Ptz().Dialog()->isVisible());
    EXPECT_STREQ(view->Ptz().Dialog()->ControlPage()->SavedChannel().channelId, first.channelId);
    ZPlayWndNotice click{};
    click.code = PWN_CLICK;
    click.index = 2;
    SendMessage(WindowHandle(view.get()), WM_PLAYWND_NOTICE, 1, reinterpret_cast<LPARAM>(&click));
    DispatchPending();  // the selection reaches the dialog as a posted message
    EXPECT_STREQ(view->Ptz().Dialog()->ControlPage()->SavedChannel().channelId, second.channelId);
    Command(kCmdStopAll);  // stopped windows leave the dialog without a channel
    EXPECT_EQ(view->Ptz().Dialog()->PtzFlag(), 0u);
    EXPECT_FALSE(view->Ptz().Dialog()->ControlPage()->isEnabled());
}

TEST_F(LivePtzViewTest, ThreeDFromTheMenuFillsTheWindowAndExitGivesItsRateModeBack) {
    Open("4");
    const ZPlayChannelInfo dome = PtzChannel("DEV0000000000001-AV-0-01", 1);
    play.SetPlaying(1, true, &dome);
    play.Decoder(1)->rateMode = 1;
    ZPlayWndNotice context{};
    context.code = PWN_CONTEXT;
    context.index = 1;
    view->SetContextMenuHook([](LiveContextMenu&) {});
    SendMessage(WindowHandle(view.get()), WM_PLAYWND_NOTICE, 1, reinterpret_cast<LPARAM>(&context));
    Command(kCmd3DPositioning);
    ASSERT_NE(view->Positioning().Layer(), nullptr);
    EXPECT_EQ(view->Positioning().Layer()->Video(), WidgetFromHandle(play.GetVideoHwnd(1)));
    EXPECT_EQ(view->Positioning().Layer()->DirectionMode(), 0);
    EXPECT_EQ(play.Decoder(1)->rateMode, 0);
    EXPECT_EQ(play.Decoder(1)->drawNotify, 1);
    EXPECT_NE(play.TakeLog().find("MouseMode 1=1"), std::string::npos);
    Command(kCmdExit3D);
    EXPECT_EQ(view->Positioning().Layer()->Video(), nullptr);
    EXPECT_EQ(play.Decoder(1)->rateMode, 1);
    EXPECT_EQ(play.Decoder(1)->drawNotify, 0);
    EXPECT_NE(play.TakeLog().find("MouseMode 1=0"), std::string::npos);
}

TEST_F(LivePtzViewTest, MiddleButtonStartsTheJoystickOnlyOnPtzChannelsOfTheMakersAdapter) {
    Open("4");
    const ZPlayChannelInfo dome = PtzChannel("DEV0000000000001-AV-0-01", 1);
    const ZPlayChannelInfo fixed = PtzChannel("DEV0000000000002-AV-0-01", 0);
    const ZPlayChannelInfo vendor = PtzChannel("DEV0000000000003-AV-0-01", 1, "ZevoPlayCtrlHIK");
    play.SetPlaying(0, true, &fixed);
    play.SetPlaying(1, true, &vendor);
    play.SetPlaying(2, true, &dome);
    Mouse(1, PlayLayout::kMButtonDown);
    EXPECT_TRUE(view->Positioning().Layer() == nullptr || view->Positioning().Layer()->Video() == nullptr);
    Mouse(0, PlayLayout::kMButtonDown);
    ASSERT_EQ(messages.size(), 1u);  // p_gu_ptz_right
    Mouse(2, PlayLayout::kMButtonDown);
    ASSERT_NE(view->Positioning().Layer(), nullptr);
    EXPECT_EQ(view->Positioning().Layer()->DirectionMode(), 1);
    EXPECT_EQ(view->Positioning().Layer()->Zone(), 50);  // the same press put the joystick down
}

// The joystick of the middle button against the simulated CMS: the second
// press stops the camera and then leaves direction mode.
TEST_F(LivePtzViewTest, MiddleButtonAgainStopsTheCameraAndLeavesDirectionMode) {
    cmssim::CmsSimulator sim;
    cmssim::SimDeviceState state{sim};
    InstallOwnDomainTree(sim);
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    IZevoCommand* command = ZevoCreateCommand();
    ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
    Open("4");
    view->InitFromHost(command, "session-1", "domain-1", "Domain", "area-1", "Root", "4");
    const ZPlayChannelInfo dome = PtzChannel("DEV0000000000001-AV-0-01", 1);
    play.SetPlaying(2, true, &dome);
    WidgetFromHandle(play.GetVideoHwnd(2))->resize(800, 600);
    sim.ClearRequests();
    const auto sent = [&] {
        std::vector<std::string> seen;
        for (const cmssim::SimRequest& r : sim.RequestsOfType("ControlPTZCmd"))
            seen.push_back(r.message.Field("guId").value_or("") + " " + r.message.Field("direction").value_or("") +
                           " " + r.message.Field("param").value_or(""));
        return seen;
    };

    Mouse(2, PlayLayout::kMButtonDown, 400, 300);
    ASSERT_NE(view->Positioning().Layer(), nullptr);
    ASSERT_EQ(view->Positioning().Layer()->Zone(), 50);
    Mouse(2, PlayLayout::kMouseMove, 200, 300);  // halfway to the left edge: left at 75
    Mouse(2, PlayLayout::kMButtonDown, 200, 300);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DEV0000000000001-AV-0-01 2 75", "DEV0000000000001-AV-0-01 0 50"}));
    EXPECT_EQ(view->Positioning().Layer()->Video(), nullptr) << "direction mode ended";
    EXPECT_EQ(view->Positioning().Layer()->DirectionMode(), 0);
    EXPECT_NE(play.TakeLog().find("MouseMode 2=0"), std::string::npos);

    // Moving again, the window's stream closes under the joystick: the camera stops too.
    Mouse(2, PlayLayout::kMButtonDown, 400, 300);
    Mouse(2, PlayLayout::kMouseMove, 400, 100);  // up at 75
    ASSERT_EQ(view->Positioning().Layer()->Zone(), 22);
    sim.ClearRequests();
    ZPlayRenderChange closed{play.GetVideoHwnd(2), kRenderStreamClosed, 0};
    CZRTVideoView::OnDecoderEvent(kPlayEventRenderChange, 1, &closed, nullptr, view.get());
    DispatchPending();
    EXPECT_EQ(sent(), (std::vector<std::string>{"DEV0000000000001-AV-0-01 0 50"}));
    EXPECT_EQ(view->Positioning().Layer()->Video(), nullptr);

    view->InitFromHost(nullptr, "", "", "", "", "", "");
    view.reset();
    command->Release();
    sim.Stop();
}

TEST_F(LivePtzViewTest, PtzDialogFollowsTheTablesVisibilityAndEnabledState) {
    Open("4");
    const ZPlayChannelInfo dome = PtzChannel("DEV0000000000001-AV-0-01", 1);
    play.SetPlaying(0, true, &dome);
    Command(kFirstBottomButtonId + kPtzButton);
    ASSERT_NE(view->Ptz().Dialog(), nullptr);
    view->OnTableVisibility(0);
    EXPECT_FALSE(view->Ptz().Dialog()->isVisible());
    view->OnTableVisibility(1);
    EXPECT_TRUE(view->Ptz().Dialog()->isVisible());
    view->OnTableEnable(0);
    EXPECT_FALSE(view->Ptz().Dialog()->isEnabled());
    view->OnTableEnable(1);
    EXPECT_TRUE(view->Ptz().Dialog()->isEnabled());
}

TEST_F(LivePtzViewTest, TalkManageButtonShowsTheDomainTree) {
    Open("4");
    int opened = 0;
    view->Talk().SetManagerHook([&](CTalkManageDlg& dialog) {
        ++opened;
        ASSERT_NE(dialog.TreeWnd(), nullptr);
        EXPECT_EQ(dialog.TreeWnd()->Tree()->topLevelItemCount(), 1);  // the root domain
    });
    Command(kFirstBottomButtonId + kTalkManageButton);
    EXPECT_EQ(opened, 1);
    view->OnLinkLost();
    Command(kFirstBottomButtonId + kTalkManageButton);  // nothing while the link is down
    EXPECT_EQ(opened, 1);
}

}  // namespace
