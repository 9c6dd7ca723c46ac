// The live view's PTZ dialog asks the CMS for the preset window's list and
// the cruise page's set on the user-interface thread. A held answer lets a
// lost link, a new login and the view's close happen inside that wait: the
// page afterwards touches nothing that went, and lists what the CMS answered
// while it stays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CZListCtrl.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/dialogs/CPTZControlExDlg.h"
#include "plugins/rtvideo/dialogs/CPTZPresetExPage.h"
#include "plugins/rtvideo/dialogs/CPTZPresetPage.h"
#include "plugins/rtvideo/dialogs/SelectedWindowMessage.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "plugins/rtvideo/view/CLive3DPositioning.h"
#include "plugins/rtvideo/view/CLivePtzDialog.h"
#include "plugins/rtvideo/view/CLiveTalk.h"
#include "plugins/rtvideo/view/CMyLayerWnd.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/HeldAnswer.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SimDeviceState.h"

namespace {

constexpr const char* kDome = "DEV0000000000001-AV-0-01";
constexpr const char* kOtherDome = "DEV0000000000002-AV-0-01";

class PtzHeldAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        InstallOwnDomainTree(sim);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        command = ZevoCreateCommand();
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
        parent.resize(1000, 700);
        parent.show();
    }
    void TearDown() override {
        view.reset();
        DispatchUntil([] { return false; }, 0);
        if (command) command->Release();
        sim.Stop();
    }
    // A view logged in with the PTZ right, a dome playing in window 0 and its PTZ dialog open.
    CPTZControlExDlg* OpenDialog() {
        view.reset();
        play = std::make_unique<FakePlayWnd>();  // its windows go with the view that made them
        view = CreateLiveView(host, parent, [this] { return play.get(); });
        LogIn("session-1");
        Play(kDome);
        SendMessage(WindowHandle(view.get()), WM_COMMAND, MAKEWPARAM(static_cast<int>(kCmdPtzDialog), 0), 0);
        return view->Ptz().Dialog();
    }
    // The camera channel in window 0, the one the PTZ dialog binds.
    void Play(const char* channelId) {
        ZPlayChannelInfo dome{};
        std::snprintf(dome.channelId, sizeof dome.channelId, "%s", channelId);
        std::snprintf(dome.deviceId, sizeof dome.deviceId, "%.16s", channelId);
        std::snprintf(dome.domainId, sizeof dome.domainId, "domain-1");
        std::snprintf(dome.domainRoute, sizeof dome.domainRoute, "domain-1");
        std::snprintf(dome.decoder, sizeof dome.decoder, "ZevoPlayCtrlTav");
        dome.ptz = 1;
        play->SetPlaying(0, true, &dome);
    }
    void LogIn(const char* session) {
        view->InitFromHost(command, session, "domain-1", "Domain", "area-1", "Root", "4");
    }
    static void Press(CPTZControlExDlg* dialog, int id) {
        SendMessage(WindowHandle(dialog), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }

    cmssim::CmsSimulator sim;
    cmssim::SimDeviceState state{sim};
    IZevoCommand* command = nullptr;
    FakeViewHost host;
    std::unique_ptr<FakePlayWnd> play;
    QWidget parent;
    std::unique_ptr<CZRTVideoView> view;
};

TEST_F(PtzHeldAnswerTest, PresetAndCruiseListsWaitingForTheCmsOutliveALostLinkALoginAndAClose) {
    // Two presets of the first dome and a cruise of the other for the lists to show.
    {
        CPTZControlExDlg* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        CPTZPresetExPage writer(nullptr, play.get(), PtzSession{command, "session-1"}, nullptr);
        for (auto [number, name] : {std::pair{2, "Yard"}, std::pair{9, "Dock"}}) {
            PresetPoint row = CPresetMap::MakeRow(number, name);
            ASSERT_EQ(writer.RequestPresets(kPresetSetRequest, &row, kPresetActionSet), 1);
        }
        Play(kOtherDome);
        CruiseWay way{};
        CopyTextToField(way.cruiseName, sizeof way.cruiseName, "Round");
        ASSERT_EQ(dialog->CruisePage()->RequestCruise(kCruiseAdd, &way), 1);
        view.reset();
    }
    // The preset window asks for its list when it first opens; the cruise
    // page for the set whenever the dialog moves to another camera.
    struct List {
        const char* type;
        std::function<void(CPTZControlExDlg&)> ask;
        std::function<int(CPTZControlExDlg&)> rows;
    };
    const List lists[] = {
        {"GetPresetPointSet", [](CPTZControlExDlg& dialog) { Press(&dialog, kPtzPresetButtonId); },
         [](CPTZControlExDlg& dialog) {
             auto* window = static_cast<CPTZPresetExPage*>(dialog.PresetWindowWidget());
             return window ? window->List()->GetItemCount() : -1;
         }},
        {"GetCruiseWaySet",
         [this](CPTZControlExDlg& dialog) {
             Play(kOtherDome);
             SendMessage(WindowHandle(&dialog), WM_SELECTED_WINDOW_CHANGED, 0, 0);
         },
         [](CPTZControlExDlg& dialog) { return static_cast<int>(dialog.CruisePage()->Cruises().Rows().size()); }},
    };
    struct Inside {
        const char* name;
        std::function<void()> run;
        bool viewStays;
    };
    int rowsWhenClosed = -1;
    const List* current = nullptr;
    const Inside insides[] = {
        {"a lost link", [this] { view->OnLinkLost(); }, true},
        {"a new login", [this] { LogIn("session-2"); }, true},
        // The decoder reports that the window's stream closed.
        {"the stream's close",
         [this] {
             ZPlayRenderChange closed{play->GetVideoHwnd(0), kRenderStreamClosed, 0};
             CZRTVideoView::OnDecoderEvent(kPlayEventRenderChange, 1, &closed, nullptr, view.get());
         },
         true},
        // The host closes the table: posted, it waits for the request's end.
        {"the view's close",
         [&] {
             PostToUiThread([&] {
                 rowsWhenClosed = current->rows(*view->Ptz().Dialog());
                 view.reset();
             });
         },
         false},
    };
    for (const List& list : lists) {
        current = &list;
        const int listed = list.type == std::string("GetPresetPointSet") ? 2 : 1;
        for (const Inside& inside : insides) {
            SCOPED_TRACE(std::string(list.type) + " with " + inside.name);
            CPTZControlExDlg* dialog = OpenDialog();
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(cmssim::RunInsideHeldAnswer(
                sim, list.type, [&] { list.ask(*dialog); }, inside.run));
            DispatchUntil([] { return false; }, 1);
            if (!inside.viewStays) {
                EXPECT_EQ(view, nullptr);
                EXPECT_EQ(rowsWhenClosed, listed) << "the close ran inside the request's wait";
                continue;
            }
            ASSERT_EQ(view->Ptz().Dialog(), dialog);
            EXPECT_EQ(list.rows(*dialog), listed);
            view.reset();
        }
    }
}

// The window that asked closes inside the wait (the test lets it in; in the
// client the close waits for the request): the request's end writes nothing
// into it and reports that nothing came.
TEST_F(PtzHeldAnswerTest, AListRequestWhoseWindowClosedInItsWaitTouchesNothing) {
    struct Request {
        const char* type;
        std::function<int(CPTZControlExDlg&)> ask;
    };
    const Request requests[] = {
        {"GetPresetPointSet",
         [](CPTZControlExDlg& dialog) {
             auto* window = static_cast<CPTZPresetExPage*>(dialog.PresetWindowWidget());
             return window->RequestPresets(kPresetListRequest, nullptr, 0);
         }},
        {"GetCruiseWaySet",
         [](CPTZControlExDlg& dialog) { return dialog.CruisePage()->RequestCruise(kCruiseGetSet, nullptr); }},
    };
    for (const Request& request : requests) {
        SCOPED_TRACE(request.type);
        CPTZControlExDlg* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        Press(dialog, kPtzPresetButtonId);  // the preset window opens with its first list
        int result = -1;
        EXPECT_TRUE(cmssim::RunInsideHeldAnswer(
            sim, request.type, [&] { result = request.ask(*dialog); }, [this] { view.reset(); }));
        EXPECT_EQ(result, 0);
    }
}

// The 3D layer over a dome of another domain and the talk manager ask for
// different devices, one inside the other's wait: each request goes out for
// its own device and domain, the layer's later ones too, and the talk gets
// the address of the device it asked for.
TEST_F(PtzHeldAnswerTest, TheLayerAndTheTalkEachAskForTheirOwnDeviceEvenInsideTheOthersWait) {
    cmssim::SimDeviceSettings settings;
    settings.mediaUrlTemplate = "rtsp://127.0.0.1:8554/live/{guId}";
    cmssim::InstallDeviceHandlers(sim, settings);
    play = std::make_unique<FakePlayWnd>();
    view = CreateLiveView(host, parent, [this] { return play.get(); });
    LogIn("session-1");
    Play(kDome);
    ZPlayChannelInfo dome{};
    play->GetChannelInfo(0, &dome);
    std::snprintf(dome.domainId, sizeof dome.domainId, "domain-2");
    play->SetPlaying(0, true, &dome);
    view->Positioning().Start(0);
    ASSERT_NE(view->Positioning().Layer(), nullptr);
    ASSERT_NE(view->Positioning().Layer()->Video(), nullptr);

    ZMediaUrlAnswer answer{};
    int talkResult = -1;
    EXPECT_TRUE(cmssim::RunInsideHeldAnswer(
        sim, "3DGoback", [this] { view->Positioning().Undo(); },
        [&] { talkResult = view->Talk().GetDeviceMediaUrl("DEV0000000000002", "domain-1", "domain-1", &answer); }));
    view->Positioning().Undo();  // after the talk's request

    EXPECT_EQ(talkResult, 0);
    EXPECT_NE(std::string(answer.url).find("DEV0000000000002"), std::string::npos) << answer.url;
    const std::vector<cmssim::SimRequest> urls = sim.RequestsOfType("GetMediaURL");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].message.Field("domainId").value_or(""), "domain-1");
    const std::vector<cmssim::SimRequest> undos = sim.RequestsOfType("3DGoback");
    ASSERT_EQ(undos.size(), 2u);
    for (const cmssim::SimRequest& undo : undos) {
        EXPECT_EQ(undo.message.Field("domainId").value_or(""), "domain-2");
        EXPECT_EQ(undo.message.Field("guId").value_or(""), kDome);
    }
}

}  // namespace
