// The recorded-video table and view without a server: the table's codes, the
// view's layout and list-panel states, the search panel, rights and message
// boxes, the local player and the teardown, over the real play window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/hisvideo/CHisFrameWnd.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/tests/HisViewTestSupport.h"
#include "plugins/hisvideo/view/HisViewLayout.h"

namespace fs = std::filesystem;

namespace {

// Checks the layout as plain arithmetic, with sizes put in and rectangles read out, so no widget
// is needed.
TEST(HisViewLayoutTest, PanelsAndButtonsStandWhereTheStatesPutThem) {
    HisViewMetrics m;
    m.client = QSize(1000, 600);
    m.barHeight = 36;
    m.splitter = QSize(8, 64);
    for (QSize& size : m.layoutButtons) size = QSize(30, 22);
    m.localPlay = QSize(30, 22);
    m.localSettings = QSize(26, 24);
    m.extend = m.change = QSize(22, 18);

    struct Case {
        bool searchShown;
        ListPanelState list;
        QRect play, list_;
    };
    // The play window is 1000 - 250 - 8 = 742 wide beside the search panel and 1000 - 8 = 992
    // without it. Its height is 600 - 36 - 3 = 561, so it ends at 564, and a list 250 high at the
    // bottom starts at 314. A hidden list keeps its place at 564 with height 0.
    const Case cases[] = {
        {true, ListPanelState::kHidden, QRect(0, 3, 742, 561), QRect(0, 564, 742, 0)},
        {true, ListPanelState::kBottom, QRect(0, 3, 742, 561), QRect(0, 314, 742, 250)},
        {true, ListPanelState::kMaximised, QRect(0, 3, 742, 561), QRect(0, 3, 742, 561)},
        {false, ListPanelState::kBottom, QRect(0, 3, 992, 561), QRect(0, 314, 992, 250)},
    };
    for (const Case& c : cases) {
        m.searchShown = c.searchShown;
        m.list = c.list;
        const HisViewLayout layout = ComputeHisViewLayout(m);
        EXPECT_EQ(layout.playWnd, c.play);
        EXPECT_EQ(layout.list, c.list_);
        EXPECT_EQ(layout.splitter, QRect(c.play.width(), 230, 8, 64));
        // The search rectangle is the same in each case, even with the panel hidden; searchShown
        // alone changes the width of the others.
        EXPECT_EQ(layout.search, QRect(750, 3, 250, 561));
    }
    m.searchShown = true;
    const HisViewLayout layout = ComputeHisViewLayout(m);
    // Layout buttons from x 15, 6 pixels apart, a third of the bar down.
    EXPECT_EQ(layout.layoutButtons[0], QRect(15, 576, 30, 22));
    // The fourth button starts at 15 + 3 * (30 + 6) = 123, and its top is 564 + 36 / 3 = 576.
    EXPECT_EQ(layout.layoutButtons[3], QRect(123, 576, 30, 22));
    // Picture buttons right-aligned on the play window's width.
    EXPECT_EQ(layout.toggle.topLeft(), QPoint(742 - 22 - 5, 564 + 9 + 3));
    // The toggle starts at 715 and leaves 5 pixels at the right edge; this button starts at 688
    // and ends 5 pixels before the toggle.
    EXPECT_EQ(layout.change.topLeft(), QPoint(742 - 44 - 10, 576));
    // Starts at 638 and ends 20 pixels before the change button. Its top is 574, because a button
    // 22 high is centred in the bar of 36 with 7 above it, plus 3.
    EXPECT_EQ(layout.localPlay.topLeft(), QPoint(742 - 44 - 30 - 30, 564 + 7 + 3));
    EXPECT_EQ(layout.localSettings.left(), layout.localPlay.left() - 20 - 30);
}

// Creates the table in a fresh folder with no CMS behind it. Tests that need a login call Init
// with a null command channel, which is enough for the session id and the rights.
class HisViewTest : public HisTableTest {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        SharedTestSettings();
        UseDefaultDownloadFolder();
        plugin = std::make_unique<HisTempFolder>("his view");
        CreateTable(plugin->Path() + "/");
    }
    // A click on the bar's picture button (0 change, 1 toggle).
    void Click(int which) {
        // The layout is read at each click because the buttons are aligned to the play window's
        // right edge and move when its width changes.
        const HisViewLayout layout = view->CurrentLayout();
        view->ClickBarButton((which == 0 ? layout.change : layout.toggle).center());
    }

    std::unique_ptr<HisTempFolder> plugin;
};

TEST_F(HisViewTest, TheViewIsTheFramesFirstChildAndTheTableAnswersTheHost) {
    const QList<QWidget*> children = table->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(children.isEmpty());
    EXPECT_EQ(children.first(), view);
    EXPECT_EQ(GetDlgCtrlID(view), static_cast<int>(kHisViewControlId));
    EXPECT_EQ(table->GetHwnd(), WindowHandle(table));
    EXPECT_EQ(table->SetUserData(5), 0);
    // SetUserData returns the value it replaces: 0 at first, then the 5 set just before.
    EXPECT_EQ(table->SetUserData(6), 5);
    table->SetCaption(L"Playback");
    EXPECT_EQ(table->Caption(), L"Playback");

    EXPECT_EQ(table->Init(nullptr, "17", "d", "D", "1", "Root", "0;2;"), 0);
    EXPECT_TRUE(view->IsInitialised());
    EXPECT_EQ(view->SessionId(), "17");
    table->Control(TableControlLinkLost, 0, 0);
    EXPECT_FALSE(view->IsInitialised());
    // The host callbacks and unknown codes change nothing.
    for (int code : {0, 1, 5, 7}) table->Control(code, 1, 1);
    EXPECT_FALSE(view->IsInitialised());

    // Notify: only 102 counts, and always answers 1.
    EXPECT_EQ(table->Notify(TableNotifyAlarm, nullptr, 0, 0), 1);
    EXPECT_EQ(view->InterceptShow(), 0);
    // The setting travels in the pointer argument itself: 1 is cast to a pointer and is not an
    // address to read from. The alarm notice before it gets the same answer but leaves the setting
    // at 0.
    EXPECT_EQ(table->Notify(TableNotifyDisplaySetting, reinterpret_cast<void*>(intptr_t{1}), 0, 0), 1);
    EXPECT_EQ(view->InterceptShow(), 1);

    // Every control the operator can press has a name.
    for (UINT id : {4321u, 4322u, 4323u, 4324u, 4325u, 4331u, 4332u}) {
        CImgButton* button = view->Button(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(GetDlgItem(view, static_cast<int>(id)), button);
        // Either an accessible name or a tip is enough; the check fails only when both are empty.
        EXPECT_FALSE(button->accessibleName().isEmpty() && button->GetTipText().empty()) << id;
    }
}

// Walks the list panel through its three states. Button 0 maximises it, button 1 switches between
// hidden and bottom, and a layout command closes it when maximised. BarButtonState gives -1 for a
// picture that is not drawn.
TEST_F(HisViewTest, ListPanelStatesFollowTheBarButtonsAndTheLayoutCommands) {
    EXPECT_EQ(view->ListState(), ListPanelState::kHidden);
    EXPECT_EQ(view->PressedLayout(), 0);
    EXPECT_EQ(view->BarButtonState(2), -1);  // shrink not drawn at first

    Click(1);  // hidden -> bottom
    EXPECT_EQ(view->ListState(), ListPanelState::kBottom);
    EXPECT_EQ(view->RecordListPanel()->geometry(), view->CurrentLayout().list);
    EXPECT_EQ(view->RecordListPanel()->height(), kListBottomHeight);
    Click(1);  // bottom -> hidden
    EXPECT_EQ(view->ListState(), ListPanelState::kHidden);

    Click(0);  // maximised: neither extend nor shrink drawn
    EXPECT_EQ(view->ListState(), ListPanelState::kMaximised);
    EXPECT_EQ(view->BarButtonState(1), -1);
    EXPECT_EQ(view->BarButtonState(2), -1);
    // The maximised list takes exactly the play window's rectangle and so covers it.
    EXPECT_EQ(view->RecordListPanel()->geometry(), view->CurrentLayout().playWnd);
    Click(1);  // the toggle does nothing while maximised
    EXPECT_EQ(view->ListState(), ListPanelState::kMaximised);

    // The pressed layout button again changes no split but closes the maximised list.
    view->OnCommand(kLayoutOneButton);
    EXPECT_EQ(view->ListState(), ListPanelState::kHidden);
    EXPECT_EQ(view->PlayWnd()->GetWindowCount(FALSE), 1);

    const int counts[] = {1, 4, 6, 9};
    // Counts down from 3 because layout 0 is already pressed: each step is then a real change,
    // from nine windows to six, four and one. The four command ids follow one another, so the
    // index is simply added to the first.
    for (int i = 3; i >= 0; --i) {
        view->OnCommand(kLayoutOneButton + i);
        EXPECT_EQ(view->PressedLayout(), i);
        EXPECT_EQ(view->PlayWnd()->GetWindowCount(FALSE), counts[i]);
    }
}

TEST_F(HisViewTest, HidingTheSearchPanelWidensThePlayWindowAndTheList) {
    // The list is opened first so that its width can be compared as well as the play window's.
    Click(1);
    const QRect before = view->PlayWnd()->GetWnd()->geometry();
    const int listBefore = view->RecordListPanel()->width();
    view->OnCommand(kSplitterButton);
    EXPECT_FALSE(view->IsSearchShown());
    // The whole width of the search panel goes to the play window, as from 742 to 992 in the
    // layout test; the splitter keeps its own width and moves to the new edge.
    EXPECT_EQ(view->PlayWnd()->GetWnd()->width(), before.width() + kSearchPanelWidth);
    EXPECT_EQ(view->RecordListPanel()->width(), listBefore + kSearchPanelWidth);
    EXPECT_EQ(view->Button(kSplitterButton)->x(), view->CurrentLayout().left);
    view->OnCommand(kSplitterButton);
    EXPECT_TRUE(view->IsSearchShown());
    EXPECT_EQ(view->PlayWnd()->GetWnd()->geometry(), before);
}

// The rights string is a list split by semicolons, so "0;2;" grants 0 and 2 but not 1. Each
// refusal shows one message box, and a granted right shows none.
TEST_F(HisViewTest, RightsAreCheckedAgainstTheListWithOneMessageEach) {
    table->Init(nullptr, "1", "", "", "", "", "0;2;");
    EXPECT_EQ(view->CheckRight("2"), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(view->CheckRight("1"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"You do not have the right to do this.");
    EXPECT_EQ(boxTypes[0], 0x30u);

    table->Init(nullptr, "1", "", "", "", "", "");
    for (const char* right : {"0", "2"}) EXPECT_EQ(view->CheckRight(right), 0);
    // One box from the refusal of right 1 and two from the loop: an empty list refuses even right
    // 0.
    EXPECT_EQ(boxes.size(), 3u);
    // Without right 2 nothing plays.
    ZPlayChannelInfo record{};
    EXPECT_EQ(view->StartPlay("k", 0, record, 0), -1);
}

TEST_F(HisViewTest, TheLocalPlayerStartsFromItsPathOrTheViewSaysItIsMissing) {
    // The folder's name has a space: the path is the program, never split.
    view->StartLocalPlayer();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"The local player is not installed.");

    const std::string marker = plugin->Path() + "/started";
    // The inner block closes the file before the player is started. Otherwise the text could still
    // be in the stream's buffer, and Linux refuses to execute a file that is open for writing.
    const std::string player = view->LocalPlayerPath();
    {
        std::ofstream script(player);
        // The script writes down its working directory, which shows that the player is started in
        // the plug-in's folder. The marker path is quoted because that folder's name has a space.
        script << "#!/bin/sh\npwd > '" << marker << "'\n";
    }
    // A newly written file is not executable, so the start would fail without this.
    fs::permissions(player, fs::perms::owner_all);
    view->OnCommand(kLocalPlayButton);
    EXPECT_EQ(boxes.size(), 1u);
    bool started = false;
    // The player is a separate process, so the marker is polled for about five seconds, 500 times
    // 10 ms. Reading a line fails both when the file is missing and when the shell has created it
    // but pwd has not yet written, and either case is tried again.
    for (int i = 0; i < 500 && !started; ++i) {
        std::ifstream in(marker);
        std::string line;
        started = static_cast<bool>(std::getline(in, line));
        if (started) {
            EXPECT_EQ(line + "/", plugin->Path() + "/");
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(started) << "the player never ran";
}

TEST_F(HisViewTest, DownloadIdsCountFromOneAndSkipZeroAndIdsInUseAfterTheWrap) {
    ZPlayChannelInfo record{};
    std::strcpy(record.url, "rtsp://127.0.0.1:1/none");
    std::strcpy(record.decoder, "ZevoPlayCtrlTav");
    // NextDownloadId only looks at the coming id; StartDownload uses it up. That is why it reads 1
    // here and 2 after one download.
    EXPECT_EQ(view->NextDownloadId(), 1);
    view->StartDownload(Utf8ToWide(plugin->Path() + "/a.mkv"), record);
    EXPECT_EQ(view->NextDownloadId(), 2);
    // A different channel makes this another record, so that FindDownloadByRecord can tell the
    // downloads apart.
    std::strcpy(record.channelId, "PU-0000000000002-VI-0-01");
    view->StartDownload(Utf8ToWide(plugin->Path() + "/b.mkv"), record);
    EXPECT_EQ(view->NextDownloadId(), 3);

    // At the wrap: 65535, then neither 0 (no download's id) nor 1 and 2 (still running).
    view->RecordPlay()->SetDownloadLimit(4);
    view->SetNextDownloadId(65535);
    ZPlayChannelInfo last = record, wrapped = record;
    std::strcpy(last.channelId, "PU-0000000000003-VI-0-01");
    std::strcpy(wrapped.channelId, "PU-0000000000004-VI-0-01");
    view->StartDownload(Utf8ToWide(plugin->Path() + "/c.mkv"), last);
    // After 65535 the count returns to 0, which is skipped, as are 1 and 2, so this download gets
    // 3 and the next would get 4.
    view->StartDownload(Utf8ToWide(plugin->Path() + "/d.mkv"), wrapped);
    EXPECT_EQ(view->RecordPlay()->FindDownloadByRecord(last), 65535);
    EXPECT_EQ(view->RecordPlay()->FindDownloadByRecord(wrapped), 3) << "the download after the wrap runs";
    // The variable still holds the second download's channel, so the id found is 2 and not 1.
    EXPECT_EQ(view->RecordPlay()->FindDownloadByRecord(record), 2);
    EXPECT_EQ(view->NextDownloadId(), 4);
}

TEST_F(HisViewTest, TheTeardownRunsOnceEmptiesTheCacheAndSparesTheDownloadFolder) {
    // Both folders are noted before Shutdown, because RecordPlay is null afterwards and could no
    // longer be asked.
    const fs::path downloads = WideToUtf8(view->Downloads().savePath);
    const fs::path cache = view->RecordPlay()->CacheFolder();
    fs::create_directories(downloads / "sub");
    fs::create_directories(cache / "sub");
    std::ofstream(cache / "a.mkv.temp") << "x";
    std::ofstream(cache / "sub" / "c.mkv.temp") << "x";
    // This file ends in .temp like those in the cache, so its survival shows that the clean-up
    // goes by folder and not by file ending alone.
    std::ofstream(downloads / "notes.temp") << "the operator's own";
    std::ofstream(downloads / "b.mkv") << "x";
    // QPointer becomes null when its widget is destroyed, so the check after Shutdown shows that
    // the play window was deleted and not merely dropped from the view.
    QPointer<QWidget> play = view->PlayWnd()->GetWnd();
    view->Shutdown();
    EXPECT_TRUE(view->IsClosing());
    EXPECT_EQ(view->RecordPlay(), nullptr);
    EXPECT_EQ(view->PlayWnd(), nullptr);
    EXPECT_TRUE(play.isNull());
    EXPECT_FALSE(fs::exists(cache / "a.mkv.temp"));
    EXPECT_FALSE(fs::exists(cache / "sub" / "c.mkv.temp"));
    EXPECT_TRUE(fs::exists(downloads / "notes.temp"));
    EXPECT_TRUE(fs::exists(downloads / "b.mkv"));
    // A second pass, and what comes after it, do nothing.
    view->Shutdown();
    view->ShowToast(L"t", L"x", 0, L"");
    view->CloseCodec(0, -1, L"");
    EXPECT_EQ(table->Control(TableControlVisibility, 0, 1), 0);
}

}  // namespace
