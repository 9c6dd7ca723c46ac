// The live view over a fake play window: creation, layouts, the panel
// splitter, full screen and Esc, the play window's notices, the decoder
// token handshake, the context menu and its commands, decoder events.
#include <gtest/gtest.h>

#include <QTimer>

#include <QDialog>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScreen>
#include <cstring>

#include "controls/CImgButton.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/dialogs/CImageParamDlg.h"
#include "plugins/rtvideo/dialogs/CTourPlanDlg.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "plugins/rtvideo/view/CLiveMapPreview.h"
#include "plugins/rtvideo/view/CLiveMedia.h"
#include "plugins/rtvideo/view/CLivePictureDialog.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"

namespace {

// Drives a live view built over a fake host and a fake play window, and checks it through the
// fake's call log, the fake decoders' fields and the view's getters. Notice plays the play
// window's part by sending it a notice, Command plays a button or menu choice, and MenuOf
// right-clicks a window and reads the menus offered. The view remembers the right-clicked window,
// so a test calls MenuOf before the menu commands that act on one window. The settings object is
// shared between tests, so SetUp puts its three keys back before it creates the view, then empties
// the log so that a test sees just its own calls.
class LiveViewTest : public ::testing::Test {
protected:
    // The keys are set before CreateLiveView because the view reads settings while it is created;
    // cmsVerType, for one, is not read again later. InitFromHost then supplies the session and the
    // rights as a list of numbers, "1;2;6;", which tests replace by calling it again.
    void SetUp() override {
        LoadEnglishTexts();
        config = SharedTestSettings().Config();
        config->SetValue("realtime", "intercept_show", "0");
        config->SetValue("realtime", "wndCount", "");
        config->SetValue("culogin", "cmsVerType", "0");
        view = CreateLiveView(host, parent, [this] { return &play; });
        parent.show();
        view->InitFromHost(nullptr, "session-1", "domain-1", "Domain", "area-1", "Root", "1;2;6;");
        play.TakeLog();
    }

    // The view answers in two ways: through the message result and by writing into the notice, as
    // it does for tooltip texts. The notice is therefore copied to out after the send, not before.
    LRESULT Notice(uint32_t code, int32_t index, WPARAM wParam = 1, ZPlayWndNotice* out = nullptr) {
        ZPlayWndNotice notice{};
        notice.code = code;
        notice.index = index;
        const LRESULT result =
            SendMessage(WindowHandle(view.get()), WM_PLAYWND_NOTICE, wParam, reinterpret_cast<LPARAM>(&notice));
        if (out) *out = notice;
        return result;
    }
    // The decoder handshake carries a surface handle in the notice's index field instead of a
    // window number. The cast keeps the low 32 bits of the handle, which is all that field can
    // hold.
    int32_t SurfaceIndex(int window) {
        return static_cast<int32_t>(reinterpret_cast<uintptr_t>(play.GetVideoHwnd(window)));
    }
    // The id sits in the low word and the high word is 0, the form a menu choice has in
    // WM_COMMAND. Layout buttons answer to the same route, with kFirstBottomButtonId plus the
    // button's index as id.
    void Command(UINT id) { SendMessage(WindowHandle(view.get()), WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0); }

    // Right-clicks the window and returns, item by item, "id:flags" of the menu and its submenus
    // (e enabled, g greyed, c checked).
    std::string MenuOf(int window) {
        std::string shown;
        // The hook captures the local string by reference, so it is removed again before the
        // method returns; a later right-click would otherwise write to a string that is gone.
        view->SetContextMenuHook([&](LiveContextMenu& menus) {
            // The three submenus are listed after the main menu, each list closed by "| ". A play
            // mode list whose third item is checked reads "32863:e 32864:e 32865:ec | ".
            for (ZMenuEx* menu : {&menus.menu, &menus.scale, &menus.playMode, &menus.audio}) {
                for (QAction* action : menu->actions()) {
                    if (action->isSeparator()) continue;
                    // An entry that opens a submenu gives just its enabled state here, since the
                    // submenu's own items follow in their own list.
                    if (action->menu()) {
                        shown += action->isEnabled() ? "[sub] " : "[sub-g] ";
                        continue;
                    }
                    shown += std::to_string(action->property("zmenuId").toUInt()) + ":" +
                             (action->isEnabled() ? "e" : "g") + (action->isChecked() ? "c" : "") + " ";
                }
                shown += "| ";
            }
        });
        Notice(PWN_CONTEXT, window);
        view->SetContextMenuHook(nullptr);
        return shown;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // view goes while the host, the play window and the parent it was created with still exist.
    FakeViewHost host;
    FakePlayWnd play;
    QWidget parent;
    ICuConfig* config = nullptr;
    std::unique_ptr<CZRTVideoView> view;
};

TEST_F(LiveViewTest, CreationSetsUpThePlayWindowAndTheTokens) {
    EXPECT_EQ(play.m_notify, WindowHandle(view.get()));
    EXPECT_EQ(play.m_notifyMsg, WM_PLAYWND_NOTICE);
    // The layout is the special split, not a grid, which is why the fake's special field is
    // checked rather than rows and columns.
    EXPECT_EQ(play.special, 1);  // six windows at the start
    EXPECT_EQ(view->WindowCount(), 6);
    EXPECT_EQ(view->MarkedLayoutButton(), 2);
    // The map covers the whole pool of surfaces, not just the six shown. A token of 1 is free and
    // 0 is taken, so all of them start free.
    EXPECT_EQ(view->Tokens().Size(), static_cast<size_t>(FakePlayWnd::kPool));
    for (int i = 0; i < FakePlayWnd::kPool; ++i) EXPECT_EQ(view->Tokens().Token(play.GetVideoHwnd(i)), 1) << i;
    EXPECT_STREQ(config->GetValue("realtime", "wndCount"), "");  // the start layout is not stored
    EXPECT_TRUE(view->IsLinkUp());
    EXPECT_EQ(view->SessionId(), "session-1");
}

// Each row gives the exact calls a click must cause. The final 0 of a split call is the
// intercept_show setting, "0" here. The level call that follows gives window 0 level 0 in the
// one-window and six-window layouts and level 1 in the others. The stored value is the number of
// windows, so 3x3 is kept as "9".
TEST_F(LiveViewTest, LayoutButtonsSplitStoreAndSwitchStreamLevels) {
    struct Case {
        int button;  // index of the layout button
        const char* calls;
        const char* stored;
    } cases[] = {
        {0, "SetSplit 1x1 0;Level 0=0;", "1"},      {1, "SetSplit 2x2 0;Level 0=1;", "4"},
        {3, "SetSplit 3x3 0;Level 0=1;", "9"},      {6, "SetSplit 6x6 0;Level 0=1;", "36"},
        {2, "SetSpecialSplit 1 0;Level 0=0;", "6"}, {4, "SetSplit 4x4 0;Level 0=1;", "16"},
        {5, "SetSplit 5x5 0;Level 0=1;", "25"},
    };
    // The order of the rows matters. The view starts on button 2, and a click on the layout
    // already shown does nothing, so that row comes after others. Row 5 is last because the check
    // below the loop asks for button 5 again.
    for (const Case& c : cases) {
        view->BottomButton(c.button)->click();
        EXPECT_EQ(play.TakeLog(), c.calls) << c.button;
        EXPECT_STREQ(config->GetValue("realtime", "wndCount"), c.stored) << c.button;
        EXPECT_EQ(view->MarkedLayoutButton(), c.button);
    }
    // The layout already shown: nothing changes, nothing is stored.
    config->SetValue("realtime", "wndCount", "x");
    Command(kFirstBottomButtonId + 5);
    EXPECT_EQ(play.TakeLog(), "");
    // The marker "x" is not a window count, so finding it intact proves that no value was written,
    // not even an equal one.
    EXPECT_STREQ(config->GetValue("realtime", "wndCount"), "x");
}

TEST_F(LiveViewTest, ThePanelPlaysWithTheViewsSettingsAndCallback) {
    EXPECT_EQ(view->GetPlayWnd(), &play);
    EXPECT_EQ(view->GetTransport(), 0);
    EXPECT_EQ(view->GetMuteFlag(), 1);  // audio_filter defaults to filtering
    EXPECT_EQ(view->GetDecoderCallback(), &CZRTVideoView::OnDecoderEvent);
    EXPECT_EQ(view->GetDecoderUser(), view.get());
    EXPECT_NE(view->GetBrowseStrategy(), nullptr);
    EXPECT_EQ(view->GetToolTip(), &host.tooltips);
    // The view has no selection of its own to compare with; its answer must match what the play
    // window says.
    play.SelectWindow(0);
    EXPECT_EQ(view->GetViewSelectedWindow(), play.GetSelectedWindow());
    // Both answers change from those above, 0 to 1 for the transport and 1 to 0 for the mute flag,
    // so the getters follow the current settings and not a copy made at creation.
    view->ApplyStreamDefaults(0, 1, 2);
    EXPECT_EQ(view->GetTransport(), 1);
    EXPECT_EQ(view->GetMuteFlag(), 0);
}

// The marked button and the window count may change just after the play window has accepted the
// layout. If the view changed them first, a refusal would leave the bar showing a layout that is
// not on screen.
TEST_F(LiveViewTest, RefusedOrUnknownLayoutChangesNothing) {
    play.refuseLayout = 1;
    // The first argument is not a button index but the number of windows less one: 8 gives the 3x3
    // grid in the next test, and 7 stands for eight windows.
    view->SetLayout(3, FALSE, TRUE);
    EXPECT_EQ(view->MarkedLayoutButton(), 2);
    EXPECT_EQ(view->WindowCount(), 6);
    play.refuseLayout = 0;
    view->SetLayout(7, FALSE, TRUE);  // no eight-window layout from the bar
    EXPECT_EQ(view->MarkedLayoutButton(), 2);
    EXPECT_EQ(play.TakeLog(), "");
}

// A layout change sets the level of window 0 and, when a cell is zoomed, of that cell too. With
// window 2 zoomed the log therefore has a second level call, "Level 2=1", after the one for window
// 0.
TEST_F(LiveViewTest, ZoomedCellKeepsItsStreamLevelAcrossALayoutChange) {
    play.zoomed = 2;
    view->SetLayout(8, FALSE, FALSE);
    EXPECT_EQ(play.TakeLog(), "SetSplit 3x3 0;Level 0=1;Level 2=1;");
}

// The same button gave "SetSplit 2x2 0" in the table test; with the setting on, the last argument
// becomes 1.
TEST_F(LiveViewTest, LayoutButtonsPassInterceptShowAsNotify) {
    view->SetInterceptShow(1);
    Command(kFirstBottomButtonId + 1);
    EXPECT_EQ(play.TakeLog(), "SetSplit 2x2 1;Level 0=1;");
}

TEST_F(LiveViewTest, SplitterHidesAndShowsTheOrganPanel) {
    // Taken while the panel is still visible, so that the gain in width after hiding can be
    // compared with the panel's width exactly.
    const int shownWidth = play.GetWnd()->width();
    ASSERT_NE(view->Panel(), nullptr);
    EXPECT_EQ(view->Panel()->geometry(), view->CurrentLayout().panel);
    EXPECT_TRUE(view->Panel()->isVisible());
    view->SplitterButton()->click();
    EXPECT_TRUE(view->IsPanelHidden());
    EXPECT_FALSE(view->Panel()->isVisible());
    EXPECT_EQ(play.GetWnd()->width(), shownWidth + kOrganPanelWidth);
    view->resize(1200, 700);  // hidden panel: the play window keeps the full width but the splitter
    EXPECT_EQ(play.GetWnd()->width(), 1200 - view->SplitterButton()->width());
    // The splitter obeys its command id as well as a click, and each use reverses the state.
    Command(kSplitterButtonId);
    EXPECT_FALSE(view->IsPanelHidden());
    EXPECT_TRUE(view->Panel()->isVisible());
    // The resize happened while the panel was hidden, so showing it must be worked out from the
    // new width of 1200 and not from the one before hiding.
    EXPECT_EQ(play.GetWnd()->width(), 1200 - view->SplitterButton()->width() - kOrganPanelWidth);
}

TEST_F(LiveViewTest, FullScreenCoversTheScreenAndEscEndsItOnce) {
    QWidget* playWidget = play.GetWnd();
    view->BottomButton(kFullScreenButton)->click();
    ASSERT_TRUE(view->IsFullScreen());
    // In full screen the play widget is a top-level window of its own, no longer laid out inside
    // the view. Its geometry is thus in screen coordinates and can be compared with the screen's.
    EXPECT_TRUE(playWidget->isWindow());
    EXPECT_EQ(playWidget->geometry(), playWidget->screen()->geometry());

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key directly and returns when it has been handled, so the state can
    // be checked at once and keyboard focus plays no part.
    QApplication::sendEvent(playWidget, &esc);
    EXPECT_FALSE(view->IsFullScreen());
    EXPECT_FALSE(playWidget->isWindow());
    EXPECT_EQ(playWidget->parentWidget(), view.get());
    // On the way back the play widget needs both its parent and its place; a new parent alone
    // would leave it with the size of the screen.
    EXPECT_EQ(playWidget->geometry(), view->CurrentLayout().playWnd);

    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The second Esc goes to a widget that is a child again. It must neither toggle full screen
    // back on nor detach the widget.
    QApplication::sendEvent(playWidget, &again);
    EXPECT_FALSE(view->IsFullScreen());
    EXPECT_EQ(playWidget->parentWidget(), view.get());
}

TEST_F(LiveViewTest, EscInsideAModalSheetInFullScreenLeavesFullScreenOn) {
    ZPlayChannelInfo info{};
    std::strcpy(info.channelId, "PU00000000000001-AV-0-02");
    play.SetPlaying(0, true, &info, "Root\\Gate camera");
    view->InitFromHost(nullptr, "s", "d", "D", "a", "A", "3;5;");
    view->BottomButton(kFullScreenButton)->click();
    ASSERT_TRUE(view->IsFullScreen());

    // In each modal window (the video parameter sheet, the tour plan) Esc
    // closes an opened drop-down list (a window of its own, which the sheet's
    // own key rule does not cover); then the window is cancelled.
    std::vector<std::string> seen;
    // The commands below run a modal dialog and do not return until it is closed. The timer fires
    // inside the dialog's own event loop, which is where the test can act on it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Null when no dialog is open, or when the modal widget is not a dialog; the tick is then
        // skipped and the next one tries again.
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal) return;
        QComboBox* box = nullptr;
        // Takes the first visible box, because a dialog may hold boxes that are not shown at the
        // moment.
        for (QComboBox* each : modal->findChildren<QComboBox*>())
            if (!box && each->isVisible()) box = each;
        if (box) {
            box->showPopup();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Esc is sent to the list inside the popup, not to the dialog, since the list is what
            // has the keyboard while it is open.
            QApplication::sendEvent(box->view(), &esc);
            // Noted directly after the key and before the dialog is cancelled, so that an end of
            // full screen can be put down to the Esc alone.
            seen.push_back(std::string(dynamic_cast<CTourPlanDlg*>(modal) ? "tour plan" : "sheet") +
                           (view->IsFullScreen() ? " in full screen" : " ended full screen"));
            box->hidePopup();
        }
        // Runs whether or not a box was found; otherwise the dialog would stay open and the
        // command would not return.
        modal->reject();
    });
    // Started before the commands, because nothing after them runs while a dialog is open.
    closer.start(50);
    MenuOf(0);
    Command(kCmdVideoParam);
    MenuOf(0);
    Command(kCmdTourPlan);
    // Stopped before the checks so that a late tick can't cancel anything else.
    closer.stop();
    // Exactly one entry for each dialog, in the order opened: one tick deals with a dialog
    // completely, and both dialogs must have had a visible box for the test to count.
    EXPECT_EQ(seen, (std::vector<std::string>{"sheet in full screen", "tour plan in full screen"}));
    EXPECT_TRUE(view->IsFullScreen());

    // Once they are closed Esc ends full screen again.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(play.GetWnd(), &esc);
    EXPECT_FALSE(view->IsFullScreen());
}

TEST_F(LiveViewTest, SnapshotResultsByRightTokenDecoderAndChannel) {
    int boxes = 0;
    // Counts the box and answers IDOK through the comma operator, so no real box waits for a
    // click.
    view->SetMessageBoxHook([&](const std::wstring&, const std::wstring&, int) { return ++boxes, IDOK; });
    ZPlayChannelInfo info{};
    std::strcpy(info.channelId, "PU00000000000001-AV-0-02");
    play.SetPlaying(0, true, &info, "Root\\Gate camera");
    // Taking the token makes window 2 look as if its decoder were held elsewhere. A snapshot then
    // has to fail instead of reaching for that decoder.
    view->Tokens().Take(play.GetVideoHwnd(2));
    view->InitFromHost(nullptr, "s", "d", "D", "a", "A", "0;");
    struct Case {
        int window;
        int result;
        const char* why;
    } cases[] = {
        {0, 1, "a playing window"},
        {3, 1, "a window without a decoder: nothing to write, yet done"},
        {2, 0, "its token is taken"},
    };
    // These run with right 0 granted. An empty window counts as success, whereas a taken token is
    // a failure.
    for (const Case& c : cases) EXPECT_EQ(view->Media().Snapshot(c.window), c.result) << c.why;
    view->InitFromHost(nullptr, "s", "d", "D", "a", "A", "1;");
    EXPECT_EQ(view->Media().Snapshot(3), 0) << "without the right";
    // The single box comes from the missing right; the failure over the taken token in the table
    // above was silent.
    EXPECT_EQ(boxes, 1);
}

TEST_F(LiveViewTest, DecoderHandshakeHandsTheTokenBackAndForth) {
    // In this notice wParam tells the direction: 0 asks for the token and 1 gives it back. The
    // result is 1 when that was done and 0 when it was refused.
    const int32_t surface = SurfaceIndex(3);
    // Stream lost: the session takes the free token.
    EXPECT_EQ(Notice(PWN_DECODER_HANDSHAKE, surface, 0), 1);
    EXPECT_EQ(view->Tokens().Token(play.GetVideoHwnd(3)), 0);
    // Held: a second ask is refused and the token stays taken.
    EXPECT_EQ(Notice(PWN_DECODER_HANDSHAKE, surface, 0), 0);
    EXPECT_EQ(view->Tokens().Token(play.GetVideoHwnd(3)), 0);
    // While taken, the view's commands leave the decoder alone.
    play.SetPlaying(3, true);
    // Makes window 3 the target of the next command, which would have logged a "Sound 3=" call if
    // the token had been free.
    MenuOf(3);
    Command(kCmdAudioFilter);
    EXPECT_EQ(play.TakeLog(), "");
    // A new decoder: the token comes back.
    EXPECT_EQ(Notice(PWN_DECODER_HANDSHAKE, surface, 1), 1);
    EXPECT_EQ(view->Tokens().Token(play.GetVideoHwnd(3)), 1);
    // An unknown surface is added and given its token.
    QWidget extra;
    const auto unknown = static_cast<int32_t>(reinterpret_cast<uintptr_t>(WindowHandle(&extra)));
    // The map grows on demand, so a surface created after the view started takes part in the
    // handshake like the others.
    EXPECT_EQ(Notice(PWN_DECODER_HANDSHAKE, unknown, 1), 1);
    EXPECT_EQ(view->Tokens().Token(WindowHandle(&extra)), 1);
}

TEST_F(LiveViewTest, DoubleClickSwitchesLevelsAndInterceptsOnlyWhenAsked) {
    play.SetPlaying(0, true);
    play.SetPlaying(1, true);
    play.zoomed = 1;
    // The fake's zoomed field is set first because the view asks the play window for the state
    // after the double click. With window 1 zoomed, it goes to level 0.
    Notice(PWN_DBLCLICK, 1);
    EXPECT_EQ(play.TakeLog(), "Level 1=0;");
    EXPECT_EQ(play.Decoder(0)->interceptCalls, 0);  // intercept_show off: drawing stays

    view->SetInterceptShow(1);
    Notice(PWN_DBLCLICK, 1);
    EXPECT_EQ(play.Decoder(0)->intercepted, 1);  // zoomed: the others stop drawing
    // The zoomed window's own decoder is left alone; stopping it would blank the one picture still
    // on screen.
    EXPECT_EQ(play.Decoder(1)->interceptCalls, 0);
    play.zoomed = -1;
    // No cell is zoomed now: window 1 returns to level 1 and window 0 draws again. The log below
    // holds the level calls of both double clicks, as it was last emptied before the setting
    // changed.
    Notice(PWN_DBLCLICK, 1);
    EXPECT_EQ(play.TakeLog(), "Level 1=0;Level 1=1;");
    EXPECT_EQ(play.Decoder(0)->intercepted, 0);
}

TEST_F(LiveViewTest, TooltipTextsFollowTheWindowsRecording) {
    play.SetPlaying(2, true);
    struct Case {
        uint32_t code;
        int recording;
        const char16_t* text;
    } cases[] = {
        {1301, 0, u"Record"}, {1301, 1, u"Stop recording"}, {1302, 0, u"Snapshot"},
        {1303, 0, u"Talk"},   {1304, 0, u"Digital zoom"},
    };
    for (const Case& c : cases) {
        // The tip is chosen when it is asked for, so changing the decoder's state between notices
        // is enough to turn "Record" into "Stop recording".
        play.Decoder(2)->recording = c.recording;
        ZPlayWndNotice out{};
        Notice(c.code, 2, 1, &out);
        EXPECT_EQ(std::u16string(out.text), c.text) << c.code;
    }
    // Without the token the record tip is the plain one.
    view->Tokens().Take(play.GetVideoHwnd(2));
    // The decoder is recording, yet the plain tip is expected: without the token the view may not
    // ask the decoder, so it can't know.
    play.Decoder(2)->recording = 1;
    ZPlayWndNotice out{};
    Notice(1301, 2, 1, &out);
    EXPECT_EQ(std::u16string(out.text), u"Record");
}

TEST_F(LiveViewTest, SwapDragAndLayoutNotices) {
    play.SetPlaying(4, true);
    play.zoomed = 4;
    // Two window numbers are packed into index, 4 in the high word and 1 in the low word. Window 4
    // is the zoomed one and gets level 0, and window 1 gets level 1.
    Notice(PWN_SWAPPED, (4 << 16) | 1);
    EXPECT_EQ(play.TakeLog(), "Level 4=0;Level 1=1;");
    // A drag may start from window 4, which plays, but not from the empty window 5. The drop query
    // and an unknown code also get 0.
    EXPECT_EQ(Notice(PWN_DRAG_QUERY, 4), 1);
    EXPECT_EQ(Notice(PWN_DRAG_QUERY, 5), 0);
    EXPECT_EQ(Notice(PWN_DROP_QUERY, 5), 0);
    EXPECT_EQ(Notice(9999, 5), 0);

    // Fewer windows: the windows that left the layout stop drawing; more: they draw again.
    Notice(PWN_LAYOUT_CHANGED, (9 << 16) | 4);
    // The change is carried out by a worker, not inside the notice, so pending work has to run
    // before the decoder is checked. Here index means 9 windows before and 4 after; windows 0 to 3
    // remain and window 4 has left the layout.
    DispatchPending();
    EXPECT_EQ(play.Decoder(4)->intercepted, 1);
    Notice(PWN_LAYOUT_CHANGED, (4 << 16) | 9);
    DispatchPending();
    EXPECT_EQ(play.Decoder(4)->intercepted, 0);
}

TEST_F(LiveViewTest, ContextMenuOfAnEmptyWindowOffersOnlyTheWindowFreeItems) {
    // Of the four lists just 32782, 32827 and 32799 are enabled; the rest needs a playing window.
    // The greyed items are still listed, so the menu keeps its shape.
    const std::string menu = MenuOf(0);
    EXPECT_EQ(menu,
              "32782:e [sub-g] [sub-g] [sub-g] 32818:g 32809:g 32819:g 32821:g 32859:g 32823:g 32824:g 32783:g 32828:g "
              "32825:g 32827:e 32799:e | "
              "32813:g 32814:g 32844:g 32845:g | 32863:g 32864:g 32865:g | 32840:g | ");
    Command(kFirstBottomButtonId + kFullScreenButton);
    EXPECT_NE(MenuOf(0).find("32816:e"), std::string::npos);  // p_ExitFull while full screen
    view->ExitFullScreen();
}

TEST_F(LiveViewTest, ContextMenuOfAPlayingWindowChecksItsModes) {
    play.SetPlaying(1, true);
    play.Decoder(1)->rateMode = 3;
    play.Decoder(1)->mute = 1;
    play.playMode = 2;
    // The three settings above each account for one check mark: aspect 3 checks 32845, play mode 2
    // checks 32865 and mute 1 checks 32840.
    EXPECT_EQ(MenuOf(1),
              "32782:e [sub] [sub] [sub] 32818:e 32809:e 32819:e 32821:e 32859:g 32823:e 32824:e 32783:e 32828:g "
              "32825:e 32827:e 32799:e | "
              "32813:e 32814:e 32844:e 32845:ec | 32863:e 32864:e 32865:ec | 32840:ec | ");
    EXPECT_EQ(view->LastNotice().index, 1);
    EXPECT_EQ(view->Tokens().Token(play.GetVideoHwnd(1)), 1);  // given back after the menu

    play.Decoder(1)->recording = 1;  // a recording window offers to stop it
    // Item 32810 appears while the window records; 32809 is the one listed when it does not.
    EXPECT_NE(MenuOf(1).find("32810:e"), std::string::npos);
    play.Decoder(1)->recording = 0;

    play.Decoder(1)->rateMode = -1;  // unknown aspect greys the scale items
    EXPECT_NE(MenuOf(1).find("32813:g 32814:g 32844:g 32845:g"), std::string::npos);

    config->SetValue("culogin", "cmsVerType", "1");  // read at creation only
    // Item 32828 is still listed after the setting has changed, because the menu goes by the value
    // SetUp stored before the view was created.
    EXPECT_NE(MenuOf(1).find("32828"), std::string::npos);
}

// One right-click serves the whole series, since the target stays until the next one. Commands
// reach window 2 directly or through its decoder, and the audio filter toggles: "Sound 2=1" first,
// "Sound 2=0" the second time.
TEST_F(LiveViewTest, ContextMenuCommandsWorkOnTheRightClickedWindow) {
    play.SetPlaying(2, true);
    MenuOf(2);
    Command(kCmdScreenWide1);
    EXPECT_EQ(play.Decoder(2)->rateMode, 2);
    Command(kCmdPlayDelay);
    Command(kCmdAudioFilter);
    EXPECT_EQ(play.TakeLog(), "PlayMode 2=1;Sound 2=1;");
    Command(kCmdAudioFilter);
    EXPECT_EQ(play.TakeLog(), "Sound 2=0;");
    Command(kCmdStopPreview);
    EXPECT_EQ(play.TakeLog(), "StopWindow 2;");
    Command(kCmdStopAll);
    EXPECT_EQ(play.TakeLog(), "StopAll 0;");
}

TEST_F(LiveViewTest, EMapPreviewNeedsTheRightAndAChannelName) {
    std::vector<std::wstring> boxes;
    view->SetMessageBoxHook([&](const std::wstring& text, const std::wstring& caption, int style) {
        // Text, caption and style are joined into one string so that a single comparison covers
        // the whole box.
        boxes.push_back(text + L"|" + caption + L"|" + std::to_wstring(style));
        return IDOK;
    });
    // The list lacks right 6, while the window's text is well formed, so the box can't be blamed
    // on the name.
    view->InitFromHost(nullptr, "s", "d", "D", "a", "A", "1;2;");
    play.SetPlaying(0, true, nullptr, "Root\\Gate camera");
    MenuOf(0);
    Command(kCmdEMapPreview);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"You do not have the right to do this.|Prompt|48");

    // A first text without a backslash ends the preview without a word.
    view->InitFromHost(nullptr, "s", "d", "D", "a", "A", "6");
    play.SetPlaying(0, true, nullptr, "Gate camera");
    // Still aimed at window 0 from the right-click above. The end has to be silent and complete:
    // no further box, nothing handed to the host and no miniature.
    Command(kCmdEMapPreview);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(host.handOvers.empty());
    EXPECT_EQ(view->MapPreview().Miniature(), nullptr);
}

TEST_F(LiveViewTest, InterceptShowIsStoredAndReportedOnChangeOnly) {
    // The last window of the pool lies outside the six-window layout, so switching the setting on
    // must stop its drawing at once.
    play.SetPlaying(FakePlayWnd::kPool - 1, true);  // a pooled window
    view->SetInterceptShow(1);
    EXPECT_STREQ(config->GetValue("realtime", "intercept_show"), "1");
    EXPECT_EQ(play.Decoder(FakePlayWnd::kPool - 1)->intercepted, 1);
    // The same value again: the host must have received request 102 once, not twice.
    view->SetInterceptShow(1);
    ASSERT_EQ(host.window.requests, (std::vector<int>{102}));
    EXPECT_EQ(host.window.values[0], 1);
}

TEST_F(LiveViewTest, TableVisibilityStopsDrawingOnlyWithInterceptShow) {
    play.SetPlaying(0, true);
    view->OnTableVisibility(0);
    // With the setting off, the decoder is not called at all, which is stricter than checking that
    // it still draws.
    EXPECT_EQ(play.Decoder(0)->interceptCalls, 0);
    view->SetInterceptShow(1);
    struct Case {
        intptr_t value;
        int stop;
    } cases[] = {{0, 1}, {1, 0}, {kSysCommandMinimise, 1}, {kSysCommandRestore, 0}};
    // The rows alternate between stopping and drawing, so each one has to change the state left by
    // the row before. The view takes plain visibility values and system commands through the same
    // method.
    for (const Case& c : cases) {
        view->OnTableVisibility(c.value);
        EXPECT_EQ(play.Decoder(0)->intercepted, c.stop) << c.value;
    }
}

TEST_F(LiveViewTest, DecoderEventsMoveTokensAndIgnoreAClosingView) {
    HWND surface = play.GetVideoHwnd(5);
    ZPlayRenderChange removed{surface, kRenderRemoved, 0};
    // The callback is static and finds its view through the last argument, the same pointer
    // GetDecoderUser hands out. A removed surface has its token taken, and an added one gets it
    // back.
    EXPECT_EQ(CZRTVideoView::OnDecoderEvent(kPlayEventRenderChange, 1, &removed, nullptr, view.get()), 1);
    EXPECT_EQ(view->Tokens().Token(surface), 0);
    ZPlayRenderChange added{surface, kRenderAdded, 1};
    CZRTVideoView::OnDecoderEvent(kPlayEventRenderChange, 1, &added, nullptr, view.get());
    EXPECT_EQ(view->Tokens().Token(surface), 1);
    // A snapshot toast with no file name is not shown and nothing breaks.
    EXPECT_EQ(CZRTVideoView::OnDecoderEvent(kPlayEventSnapshot, 1, nullptr, nullptr, view.get()), 1);

    view->Shutdown();
    EXPECT_TRUE(view->IsClosing());
    // A late event is still answered with 1 but has no effect: the token map that Shutdown emptied
    // stays empty.
    EXPECT_EQ(CZRTVideoView::OnDecoderEvent(kPlayEventRenderChange, 1, &removed, nullptr, view.get()), 1);
    EXPECT_EQ(view->Tokens().Size(), 0u);
}

TEST_F(LiveViewTest, ShutdownStopsEveryWindowAndClosesThePlayWindow) {
    play.SetPlaying(0, true);
    Notice(PWN_LAYOUT_CHANGED, (6 << 16) | 1);  // a pending layout worker is waited for
    view->Shutdown();
    // The argument 1 marks the stop at closing; the menu's stop command sends 0. The pending
    // layout change leaves no call of its own in the log.
    EXPECT_EQ(play.TakeLog(), "StopAll 1;");
    EXPECT_EQ(play.GetWnd(), nullptr);
    EXPECT_EQ(view->PlayWnd(), nullptr);
}

// The button tests its conditions in order: link, right, then the channel of the selected window.
// Each stage below removes one obstacle, and Params shows that nothing was bound until all are
// met.
TEST_F(LiveViewTest, PictureParametersButtonChecksLinkRightAndBindsTheSelectedChannel) {
    std::vector<std::wstring> boxes;
    view->SetMessageBoxHook([&](const std::wstring& text, const std::wstring&, int) {
        boxes.push_back(text);
        return IDOK;
    });
    ZPlayChannelInfo info{};
    std::strcpy(info.channelId, "PU00000000000001-AV-0-02");
    play.SetPlaying(0, true, &info, "Root\\Gate camera");  // window 0 is the selected one
    const UINT button = kFirstBottomButtonId + kPictureButton;

    view->OnLinkLost();
    Command(button);
    EXPECT_TRUE(boxes.empty()) << "nothing while the link is down";
    EXPECT_FALSE(view->Picture().Params().bound);

    view->InitFromHost(nullptr, "s", "d", "D", "a", "A", "1;2;6;");  // without right 3
    // InitFromHost has brought the link back up, so the press now gets as far as the right and is
    // answered with a box.
    Command(button);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"You do not have the right to do this.");
    EXPECT_FALSE(view->Picture().Params().bound);

    // With the right: the selected window's channel; no CMS here, so no capability record.
    view->InitFromHost(nullptr, "s", "d", "D", "a", "A", "3;5;");
    Command(button);
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(view->Picture().Params().bound);
    EXPECT_STREQ(view->Picture().Params().channel.channelId, "PU00000000000001-AV-0-02");
    EXPECT_FALSE(view->Picture().Params().hasAbility);
    // The modeless dialog shows, bound to that channel, until the windows close.
    ASSERT_NE(view->Picture().Dialog(), nullptr);
    EXPECT_TRUE(view->Picture().Dialog()->isVisible());
    EXPECT_STREQ(view->Picture().Dialog()->Model().Channel().channelId, "PU00000000000001-AV-0-02");
    Command(kCmdStopAll);
    // Stopping the windows unbinds the dialog's model but does not destroy the dialog, which can
    // be bound again later.
    EXPECT_FALSE(view->Picture().Dialog()->Model().IsBound());
}

TEST_F(LiveViewTest, ChannelDialogsLetGoOfTheirChannelWhenItsWindowIsReplayed) {
    view->SetMessageBoxHook([](const std::wstring&, const std::wstring&, int) { return IDOK; });
    ZPlayChannelInfo info{};
    std::strcpy(info.channelId, "PU00000000000001-AV-0-02");
    play.SetPlaying(0, true, &info, "Root\\Gate camera");
    view->InitFromHost(nullptr, "s", "d", "D", "a", "A", "3;5;");
    // Opens the modeless dialog bound to window 0's channel, which is the state the rest of the
    // test has to undo.
    Command(kFirstBottomButtonId + kPictureButton);
    ASSERT_NE(view->Picture().Dialog(), nullptr);
    ASSERT_TRUE(view->Picture().Dialog()->Model().IsBound());

    // The panel is about to play another channel in the selected window.
    static_cast<IOrganPanelOwner&>(*view).CloseChannelDialogs();
    // The call goes through the interface the device panel uses. Hiding alone would not do, since
    // the model could still send changes, so the binding is checked too.
    EXPECT_FALSE(view->Picture().Dialog()->isVisible());
    EXPECT_FALSE(view->Picture().Dialog()->Model().IsBound()) << "a nudge can no longer reach the new channel";

    // "Video parameters" from the cell's menu closes it too, as from the device panel.
    Command(kFirstBottomButtonId + kPictureButton);
    // Binding again proves that the dialog can be used after it was closed, and gives the second
    // route something to close.
    ASSERT_TRUE(view->Picture().Dialog()->Model().IsBound());
    QTimer closer;  // the sheet the command opens is modal
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    // The timer has to run before the command, which returns when the tick has rejected the modal
    // sheet.
    closer.start(50);
    MenuOf(0);
    Command(kCmdVideoParam);
    closer.stop();
    EXPECT_FALSE(view->Picture().Dialog()->isVisible());
    EXPECT_FALSE(view->Picture().Dialog()->Model().IsBound());
}

}  // namespace
