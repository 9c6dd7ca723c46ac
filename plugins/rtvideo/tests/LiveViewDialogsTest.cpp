// The live view's own dialogs and its tours: the settings sheet (3328), the
// tour configuration (3332, only while linked), the tour plan (32827, only
// with right 5), and tours that follow their windows when they are stopped,
// swapped or dropped on.
#include <gtest/gtest.h>

#include <QApplication>

#include "command/IZevoCommand.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/dialogs/CTourCfgDlg.h"
#include "plugins/rtvideo/dialogs/CTourPlanDlg.h"
#include "plugins/rtvideo/models/CTourRunner.h"
#include "plugins/rtvideo/pages/CRTPropertySheet.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "plugins/rtvideo/view/CLiveTours.h"
#include "plugins/rtvideo/view/CViewSettingsOwner.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimPasswordHandler.h"

namespace {

class SilentTourView : public ITourView {
public:
    void PlayTourNode(const TourEntry&, int, int) override { ++plays; }
    void CloseTourWindows(int) override {}
    int TourWindowCount() override { return 6; }
    int plays = 0;
};

class LiveViewDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        SharedTestSettings().Config()->SetValue("realtime", "wndCount", "");
        view = CreateLiveView(host, parent, [this] { return &play; });
        parent.show();
        view->SetDialogHook([this](CZDialog& dialog) {
            if (dynamic_cast<CRTPropertySheet*>(&dialog)) opened.push_back("sheet");
            if (dynamic_cast<CTourCfgDlg*>(&dialog)) opened.push_back("tour config");
            if (dynamic_cast<CTourPlanDlg*>(&dialog)) opened.push_back("tour plan");
        });
        view->SetMessageBoxHook([this](const std::wstring& text, const std::wstring&, int) {
            boxes.push_back(text);
            return IDOK;
        });
        view->Tours().SetClock(clock);
    }
    void Command(UINT id) { SendMessage(WindowHandle(view.get()), WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0); }
    LRESULT Notice(uint32_t code, int32_t index) {
        ZPlayWndNotice notice{};
        notice.code = code;
        notice.index = index;
        return SendMessage(WindowHandle(view.get()), WM_PLAYWND_NOTICE, 1, reinterpret_cast<LPARAM>(&notice));
    }
    std::unique_ptr<CTourRun> Run(int window, int entries) {
        auto run = std::make_unique<CTourRun>(tourView, window, "tour", 10, 0);
        for (int i = 0; i < entries; ++i) run->AddEntry(TourNodeRecord(), "", "");
        return run;
    }

    FakeViewHost host;
    FakePlayWnd play;
    QWidget parent;
    SimulatedClock clock{1000};
    SilentTourView tourView;
    std::unique_ptr<CZRTVideoView> view;
    std::vector<std::string> opened;
    std::vector<std::wstring> boxes;
};

TEST_F(LiveViewDialogsTest, ButtonsAndMenuOpenTheirDialogs) {
    Command(kFirstBottomButtonId + kLocalSettingsButton);
    Command(kFirstBottomButtonId + kToursButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"sheet"})) << "the tour configuration needs the link";

    view->InitFromHost(nullptr, "session-1", "domain-1", "Domain", "area-1", "Root", "1;2;6;");
    Command(kFirstBottomButtonId + kToursButton);
    Command(kCmdTourPlan);
    EXPECT_EQ(opened, (std::vector<std::string>{"sheet", "tour config"}));
    ASSERT_EQ(boxes.size(), 1u) << "the tour plan needs right 5";
    EXPECT_EQ(boxes[0], L"You do not have the right to do this.");

    view->InitFromHost(nullptr, "session-1", "domain-1", "Domain", "area-1", "Root", "5");
    Command(kCmdTourPlan);
    EXPECT_EQ(opened.back(), "tour plan");
}

TEST_F(LiveViewDialogsTest, ToursFollowTheirWindows) {
    view->Tours().Runner().Start(1, Run(1, 3));
    view->Tours().Runner().Start(2, Run(2, 3));
    EXPECT_EQ(Notice(PWN_DROP_QUERY, 1), 1) << "a toured window refuses a drop";
    EXPECT_EQ(Notice(PWN_DROP_QUERY, 3), 0);
    EXPECT_EQ(Notice(PWN_DRAG_QUERY, 2), 1) << "a toured window can be dragged";

    Notice(PWN_SWAPPED, (4 << 16) | 1);  // window 1 dropped on window 4
    EXPECT_TRUE(view->Tours().Runner().IsWindowToured(4));
    EXPECT_FALSE(view->Tours().Runner().IsWindowToured(1));

    view->SetContextMenuHook([](LiveContextMenu&) {});
    Notice(PWN_CONTEXT, 4);  // the right-clicked window is the one the menu's commands work on
    Command(kCmdStopPreview);
    EXPECT_FALSE(view->Tours().Runner().IsWindowToured(4)) << "closing a window stops its tour";
    EXPECT_TRUE(view->Tours().Runner().IsWindowToured(2));
    Command(kCmdStopAll);
    EXPECT_EQ(view->Tours().Runner().RunCount(), 0u);
}

// The password page's way out of the view: CuModifyUserPwd on the view's
// channel and session, then the new password to the host (message 104) once.
TEST_F(LiveViewDialogsTest, PasswordChangeGoesToTheCmsAndThenToTheHost) {
    cmssim::CmsSimulator sim;
    auto account = std::make_shared<cmssim::SimPasswordAccount>("session-1", "old_pw1");
    cmssim::InstallPasswordHandler(sim, account);
    InstallOwnDomainTree(sim);
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    IZevoCommand* command = ZevoCreateCommand();
    ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
    view->InitFromHost(command, "session-1", "domain-1", "Domain", "area-1", "Root", "5");

    CViewSettingsOwner owner(*view);
    EXPECT_EQ(owner.ModifyUserPassword("wrong_1", "new_pw1"), account->wrongOldCode);
    EXPECT_EQ(owner.ModifyUserPassword("old_pw1", "new_pw1"), 0);
    EXPECT_EQ(account->Password(), "new_pw1");
    EXPECT_TRUE(host.window.requests.empty()) << "nothing reaches the host before the page hands it over";
    owner.HandOverPassword(L"new_pw1");
    EXPECT_EQ(host.window.requests, (std::vector<int>{104}));

    view->InitFromHost(nullptr, "", "", "", "", "", "");
    command->Release();
    sim.Stop();
}

}  // namespace
