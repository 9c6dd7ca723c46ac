// The wall tab headless against the simulated CMS, over the real play
// window: the first load, choosing walls, entering screens (offline and
// locked ones stay out), a camera and a tour dropped on cells, division
// modes, full screen, failures that leave the cells and layout as they were,
// and notices reaching the panels on the user-interface thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidgetItem>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/ZMenuEx.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/tvwall/CTVWallTable.h"
#include "plugins/tvwall/tests/WallChannelNode.h"
#include "plugins/tvwall/tests/WallCmsStart.h"
#include "plugins/tvwall/view/CMatrixConfig.h"
#include "plugins/tvwall/view/CMatrixShow.h"
#include "plugins/tvwall/view/CScreen.h"
#include "plugins/tvwall/view/CSpliteModeWnd.h"
#include "plugins/tvwall/view/CTreeCtrlEx.h"
#include "plugins/tvwall/view/CWallConfigWnd.h"
#include "plugins/tvwall/view/CWallPanel.h"
#include "plugins/tvwall/view/CWallPlayList.h"
#include "plugins/tvwall/view/WallMenus.h"
#include "tests/support/PluginTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/HeldAnswer.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"
#include "tests/support/cms/SimWallStore.h"

class WallWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        ASSERT_NO_FATAL_FAILURE(StartWallCms(sim, store, channel));
        OpenTable();
    }
    // The tab as the host opens it, up to its first wall's screens.
    void OpenTable() {
        table = new CTVWallTable([] { return ZCreatePlayWnd(); });
        const RECT rect{0, 0, 1200, 800};
        ASSERT_EQ(table->Create(WindowHandle(&host), &rect, 1), 0);
        ASSERT_EQ(table->Init(channel, "session-3", "1000", "Head office", "1", "Head office", "1;4;"), 0);
        view = table->View();
        ASSERT_NE(view, nullptr);
        // A message under the wait cursor would tell the operator to wait while it asks for a click.
        view->SetFailureSink([this](const std::string& text) {
            failures.push_back(IsWaitCursorShown() ? "(under the wait cursor) " + text : text);
        });
        host.resize(1200, 800);
        host.show();
        table->show();  // as the host shows its tab
        view->resize(1200, 800);
        ASSERT_TRUE(DispatchUntil([this] { return WallPanel().Screens().size() == 9; }, 10)) << "the first load";
    }
    void TearDown() override {
        if (table) table->Close();
        DispatchUntil([] { return false; }, 0);
        if (channel) channel->Release();
    }
    // The list shows `count` items under its root, the load over.
    static bool Listed(CTreeCtrlEx& tree, int count) {
        QTreeWidgetItem* top = tree.topLevelItem(0);
        return top && top->childCount() == count &&
               (count == 0 || CTreeCtrlEx::ItemData(top->child(0)) != kTreeExLoadingData);
    }
    CWallPanel& WallPanel() { return view->Show().Wall(); }
    CScreenPanel& Panel() { return view->Show().Screen(); }
    CWallConfigWnd& Pane() { return view->ConfigPane().WallPane(); }
    void Enter(int screenId) {
        WallPanel().Select(WallPanel().FindScreen(screenId));
        view->EnterSelectedScreen();
    }
    POINT CellCentre(int cell) {
        // The cell under a point: found by the play window itself.
        QWidget* grid = Panel().PlayWidget();
        for (int y = 5; y < grid->height(); y += 10)
            for (int x = 5; x < grid->width(); x += 10) {
                const QPoint global = grid->mapToGlobal(QPoint(x, y));
                const POINT point{global.x(), global.y()};
                if (Panel().CellAt(point) == cell) return point;
            }
        ADD_FAILURE() << "no point of cell " << cell;
        return POINT{-1, -1};
    }
    void Drop(const NodeInfo& node, int cell) {
        NodeTreeNotify notice{};
        notice.node = node;
        notice.event = kNodeTreeBeginDrag;
        EXPECT_NE(Panel().OnNodeTreeNotify(notice, nullptr), 0) << "a camera can be dragged over the cells";
        notice.event = kNodeTreeDrop;
        notice.point = CellCentre(cell);
        Panel().OnNodeTreeNotify(notice, nullptr);
    }

    QWidget host;
    cmssim::CmsSimulator sim;
    cmssim::SimWallStore store{sim};
    IZevoCommand* channel = nullptr;
    CTVWallTable* table = nullptr;  // closes itself
    CTVWallView* view = nullptr;
    std::vector<std::string> failures;
};

TEST_F(WallWindowsTest, FirstLoadShowsTheWallsAndTheFirstWallsScreens) {
    CTreeCtrlEx& tree = Pane().WallTree();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0).toStdString(), "TV Wall");
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(1)->text(0).toStdString(), "Lobby wall");
    EXPECT_EQ(Pane().CurrentWall(), 1);
    EXPECT_EQ(view->Title(), L"Control room");
    EXPECT_TRUE(WallPanel().Screens().front()->IsSelected());
    // Screens stand where their fractions put them on the panel.
    const CScreen* last = WallPanel().FindScreen(109);
    EXPECT_NEAR(last->x(), WallPanel().width() * 2 / 3, 1);
    EXPECT_NEAR(last->y(), WallPanel().height() * 2 / 3, 1);
    EXPECT_TRUE(view->HasPtzRight());
    EXPECT_FALSE(top->icon(0).isNull()) << "the wall tree's items carry its picture";
    EXPECT_FALSE(top->child(0)->icon(0).isNull());

    // Choosing the second wall through the tree's report.
    TreeExNotify click{kTreeExClick, 2, kTreeExHitItem, 0, 0, 0};
    Pane().WindowProc(WM_TREEEX_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Pane().CurrentWall(), 2);
    EXPECT_EQ(view->Title(), L"Lobby wall");
    ASSERT_TRUE(DispatchUntil([&] { return WallPanel().Screens().size() == 2u; }, 10));
    // The root item selects nothing and keeps the panel.
    TreeExNotify root{kTreeExClick, 0, kTreeExHitItem, 0, 0, 0};
    Pane().WindowProc(WM_TREEEX_NOTIFY, 0, reinterpret_cast<LPARAM>(&root));
    EXPECT_EQ(WallPanel().Screens().size(), 2u);
    // A refresh keeps the chosen wall, which the CMS still has.
    Pane().Refresh();
    EXPECT_TRUE(DispatchUntil(
        [&] { return tree.topLevelItem(0)->childCount() == 2 && WallPanel().Screens().size() == 2u; }, 20));
    EXPECT_EQ(Pane().CurrentWall(), 2);

    // Tours and the second wall's groups load when first shown.
    Pane().ShowList(WallPaneList::Tours);
    EXPECT_TRUE(DispatchUntil([&] { return Listed(Pane().Tours().Tree(), 2); }, 10));
    Pane().ShowList(WallPaneList::Groups);
    ASSERT_TRUE(DispatchUntil([&] { return Listed(Pane().Groups().Tree(), 1); }, 10));
    EXPECT_EQ(Pane().Groups().Selected(), 3);
}

TEST_F(WallWindowsTest, WallFaceAndMenusAsTheOperatorSeesThem) {
    CWallPanel bare(*view, nullptr);
    bare.resize(64, 48);
    EXPECT_EQ(bare.grab().toImage().pixelColor(10, 10), QColor(107, 107, 107));

    auto shown = [this](const std::vector<WallMenuEntry>& entries) {
        ZMenuEx menu(nullptr);
        FillWallMenu(menu, entries, *view);
        std::vector<std::string> texts;
        for (QAction* action : menu.actions())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return texts;
    };
    auto text = [this](const char* key) { return view->Text("TVWall", key); };
    EXPECT_EQ(shown(ScreenMenuEntries(true)),
              (std::vector<std::string>{text("enter_matrix"), text("set_keyid"), "-", text("stop_screen"),
                                        text("stop_all_screen"), "-", text("clear_screen"), text("clear_all_screen")}));
    EXPECT_EQ(shown(ScreenMenuEntries(false)), std::vector<std::string>{text("set_keyid")});
    EXPECT_EQ(shown(GroupMenuEntries()),
              (std::vector<std::string>{text("set_keyid"), "-", text("start_group"), text("stop_group")}));
    EXPECT_EQ(shown(TourMenuEntries(true)), (std::vector<std::string>{text("set_keyid"), "-", text("stop_tour")}));
    EXPECT_EQ(shown(TourMenuEntries(false)), std::vector<std::string>{text("set_keyid")});
}

TEST_F(WallWindowsTest, TheWallListLoadsOnAWorkerAndANewerLoadWins) {
    // A slow CMS holds the wall list: the tree says it loads, and the
    // user-interface thread goes on with its work meanwhile.
    sim.HoldAnswers("GetTw");
    sim.ClearRequests();
    Pane().Config().InitWallRoot("TV Wall");
    Pane().LoadWalls();
    CTreeCtrlEx& tree = Pane().WallTree();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0).toStdString(), "Loading...");
    ASSERT_TRUE(sim.WaitForRequests("GetTw", 1, 10000));
    bool ran = false;
    PostToUiThread([&] { ran = true; });
    EXPECT_TRUE(DispatchUntil([&] { return ran; }, 5)) << "the user-interface thread waits for the list";

    // A newer load comes before the older one's answer: only the newer one shows.
    Pane().Config().InitWallRoot("TV Wall");
    Pane().LoadWalls();
    sim.ReleaseAnswers("GetTw");
    ASSERT_TRUE(
        DispatchUntil([&] { return tree.topLevelItem(0)->childCount() == 2 && Pane().CurrentWall() == 1; }, 20));
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0).toStdString(), "Lobby wall");
    EXPECT_EQ(Pane().Config().Walls().Size(), 3u) << "the root and two walls: the dropped load added none";
    EXPECT_EQ(sim.RequestsOfType("GetTw").size(), 2u);
}

// A wall's screens come a page of twenty at a time: they load on a worker,
// the wall says so meanwhile, and a notice that comes during the load is
// applied over the list, not lost on a wall still empty. A newer choice wins.
TEST_F(WallWindowsTest, AWallsScreensLoadOnAWorkerAndKeepTheNoticesOfTheLoad) {
    sim.HoldAnswers("GetScreens");
    sim.ClearRequests();
    auto choose = [this](int wall) {
        TreeExNotify click{kTreeExClick, wall, kTreeExHitItem, 0, 0, 0};
        Pane().WindowProc(WM_TREEEX_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    };
    choose(2);
    EXPECT_TRUE(WallPanel().Screens().empty());
    EXPECT_EQ(WallPanel().LoadingText().toStdString(), "Loading...");
    ASSERT_TRUE(sim.WaitForRequests("GetScreens", 1, 10000));
    bool ran = false;
    PostToUiThread([&] { ran = true; });
    EXPECT_TRUE(DispatchUntil([&] { return ran; }, 5)) << "the user-interface thread waits for the screens";

    // The decoder of screen 201 goes off line while its wall loads; the list
    // the CMS answers with still says on line.
    cmssim::SimMessage offline("decoderOnlineStateNotify");
    offline.Add("onlineState", 0);
    cmssim::SimElement& entry = offline.Add("screenInfo").Add("screen");
    entry.Add("twId", 2);
    entry.Add("screenId", 201);
    const size_t screensAsked = sim.RequestsOfType("GetScreens").size();
    sim.Push(offline);
    DispatchUntil([] { return false; }, 1);
    sim.ReleaseAnswers("GetScreens");
    ASSERT_TRUE(DispatchUntil([&] { return WallPanel().Screens().size() == 2u; }, 10));
    EXPECT_TRUE(WallPanel().LoadingText().isEmpty());
    EXPECT_EQ(WallPanel().FindScreen(201)->Info().onlineState, 0) << "the notice of the load was lost";
    EXPECT_EQ(WallPanel().FindScreen(202)->Info().onlineState, 1);
    EXPECT_EQ(sim.RequestsOfType("GetScreens").size(), screensAsked);

    // Back to the first wall before the second's screens came: only the first's show.
    sim.HoldAnswers("GetScreens");
    choose(1);
    ASSERT_TRUE(sim.WaitForRequests("GetScreens", screensAsked + 1, 10000));
    choose(2);
    choose(1);
    sim.ReleaseAnswers("GetScreens");
    ASSERT_TRUE(DispatchUntil([&] { return WallPanel().Screens().size() == 9u; }, 10));
    DispatchUntil([] { return false; }, 1);
    EXPECT_EQ(WallPanel().Screens().size(), 9u);
    EXPECT_EQ(WallPanel().CurrentWall().id, 1);
    EXPECT_NE(WallPanel().FindScreen(101), nullptr);

    // The tab closes while the screens load.
    sim.HoldAnswers("GetScreens");
    const size_t beforeClose = sim.RequestsOfType("GetScreens").size();
    choose(2);
    ASSERT_TRUE(sim.WaitForRequests("GetScreens", beforeClose + 1, 10000));
    table->Close();
    table = nullptr;
    sim.ReleaseAnswers("GetScreens");
    DispatchUntil([] { return false; }, 1);
    EXPECT_TRUE(failures.empty());
}

// Every screen is a window of its own: a wall of 30,000 screens, honest or
// announced as INT_MAX, shows its first 256 and says the list is cut, and
// paints without running out of stack.
TEST_F(WallWindowsTest, AWallOfThirtyThousandScreensShowsTheFirstAndSaysItIsCut) {
    for (int s = 0; s < 30000; ++s) {
        cmssim::SimWallScreen screen;
        screen.id = 100000 + s;
        screen.twId = 2;
        screen.name = "Screen " + std::to_string(s);
        screen.x = (s % 200) / 200.0;
        screen.y = (s / 200) / 150.0;
        screen.length = 1 / 200.0;
        screen.width = 1 / 150.0;
        store.AddScreen(screen);
    }
    for (const long long announced : {-1LL, static_cast<long long>(INT_MAX)}) {
        SCOPED_TRACE(announced);
        sim.SetPagingFault("GetScreens", {"totalCount", announced, false});
        for (int wall : {1, 2}) {
            TreeExNotify click{kTreeExClick, wall, kTreeExHitItem, 0, 0, 0};
            Pane().WindowProc(WM_TREEEX_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
        }
        ASSERT_TRUE(DispatchUntil([&] { return WallPanel().Screens().size() == 256u; }, 30));
        DispatchUntil([] { return false; }, 1);
        EXPECT_EQ(WallPanel().Screens().size(), 256u);
        EXPECT_EQ(WallPanel().IncompleteText().toStdString(), "List incomplete: only the first 256 are shown.");
        EXPECT_FALSE(WallPanel().grab().isNull());
    }
    // A wall that fits shows whole, without the note.
    sim.SetPagingFault("GetScreens", {});
    TreeExNotify click{kTreeExClick, 1, kTreeExHitItem, 0, 0, 0};
    Pane().WindowProc(WM_TREEEX_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    ASSERT_TRUE(DispatchUntil([&] { return WallPanel().Screens().size() == 9u; }, 10));
    EXPECT_TRUE(WallPanel().IncompleteText().isEmpty());
}

TEST_F(WallWindowsTest, OfflineAndLockedScreensAreNotEntered) {
    Enter(109);  // offline
    EXPECT_FALSE(WallPanel().isHidden());
    TreeExNotify click{kTreeExClick, 2, kTreeExHitItem, 0, 0, 0};
    Pane().WindowProc(WM_TREEEX_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    ASSERT_TRUE(DispatchUntil([&] { return WallPanel().FindScreen(202) != nullptr; }, 10));
    Enter(202);  // locked, as the CMS reports on entering
    EXPECT_FALSE(WallPanel().isHidden());
    EXPECT_TRUE(Panel().isHidden());
    EXPECT_EQ(WallPanel().FindScreen(202)->Info().lockState, 1);
}

TEST_F(WallWindowsTest, DropsDivisionModesAndFullScreenReachTheCms) {
    Enter(102);
    ASSERT_FALSE(Panel().isHidden());
    EXPECT_EQ(view->Title(), L"Control room->Monitor 2");
    EXPECT_EQ(Panel().CellCount(), 9);
    EXPECT_FALSE(view->ModeBar().isHidden());
    EXPECT_EQ(view->ModeBar().CurrentMode(), 4);

    Drop(WallChannel("PU00000000000001-AV-0-01", "Gate camera", 8), 4);
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(store.Screen(102).cells.count(4), 1u);
    EXPECT_EQ(store.Screen(102).cells.at(4).encoderName, "Gate camera");
    EXPECT_NE(Panel().CellText(4).find("Gate camera"), std::string::npos);
    EXPECT_NE(Panel().CellText(4).find("Main stream"), std::string::npos);  // level 8 plays the main stream

    // A camera the CMS refuses: a message, the cell as it was.
    const std::string before = Panel().CellText(5);
    Drop(WallChannel("PU00000000000009-AV-0-01", "Stranger", 8), 5);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "The camera cannot be played on this wall.");
    EXPECT_EQ(Panel().CellText(5), before);
    EXPECT_EQ(WallPanel().FindScreen(102)->Divisions().Find(5), nullptr);

    // A tour the CMS refuses: a message, the cell as it was.
    store.Refuse("TwRunTour", 5);
    Panel().DropTour(2, 1, "Perimeter tour");
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_TRUE(Panel().CellText(2).empty());
    store.Refuse("TwRunTour", 0);
    failures.clear();
    failures.push_back("refused camera");

    // A tour dragged from the list (its item "[001] Perimeter tour") onto a
    // cell: the cell names the tour as the CMS does; the notice brings its state.
    Pane().Tours().Reload();
    ASSERT_TRUE(DispatchUntil([&] { return Listed(Pane().Tours().Tree(), 2); }, 10));
    const POINT at = CellCentre(2);
    TreeExNotify drop{kTreeExDrop, 1, -1, static_cast<int>(at.x), static_cast<int>(at.y), 0};
    Pane().Tours().WindowProc(WM_TREEEX_NOTIFY, 0, reinterpret_cast<LPARAM>(&drop));
    EXPECT_NE(Panel().CellText(2).find("Perimeter tour"), std::string::npos);
    EXPECT_EQ(Panel().CellText(2).find("[001]"), std::string::npos) << Panel().CellText(2);
    EXPECT_EQ(store.Screen(102).cells.at(2).actionType, 2);
    // The CMS's notice brings the level the tour plays at.
    EXPECT_TRUE(DispatchUntil(
        [&] {
            const ST_DIVISION_INFO* tour = WallPanel().FindScreen(102)->Divisions().Find(2);
            return tour && tour->actionType == 2 && tour->level == 1;
        },
        10));
    // Stopping the tour empties its cell through the CMS's notice.
    EXPECT_EQ(view->Config().SendTourStop(1), 0);
    EXPECT_TRUE(DispatchUntil([&] { return Panel().CellText(2).empty(); }, 10)) << Panel().CellText(2);
    EXPECT_EQ(store.Screen(102).cells.count(2), 0u);

    // The same mode again sends nothing; a new one is sent and lays the cells out.
    sim.ClearRequests();
    view->ModeBar().SelectMode(4, 0);
    EXPECT_TRUE(sim.RequestsOfType("ChangeDivisionMode").empty());
    view->ModeBar().SelectMode(7, 0);
    EXPECT_EQ(store.Screen(102).divisionId, 7);
    EXPECT_EQ(Panel().CellCount(), 36);
    EXPECT_EQ(view->ModeBar().CurrentMode(), 7);
    // The cells the CMS kept are shown again.
    EXPECT_NE(Panel().CellText(4).find("Gate camera"), std::string::npos);

    // A refused change: a message, layout and bar as they were.
    store.Refuse("ChangeDivisionMode", 5);
    view->ModeBar().SelectMode(1, 0);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(Panel().CellCount(), 36);
    EXPECT_EQ(view->ModeBar().CurrentMode(), 7);
    EXPECT_EQ(store.Screen(102).divisionId, 7);
    EXPECT_EQ(failures[1].rfind("The wall did not accept the change: ", 0), 0u) << failures[1];
    store.Refuse("ChangeDivisionMode", 0);

    // Double clicks: full screen, then back.
    Panel().OnCellDoubleClicked(4);
    EXPECT_TRUE(Panel().IsFullScreen());
    EXPECT_EQ(store.Screen(102).fullScreenMode, 1);
    Panel().OnCellDoubleClicked(4);
    EXPECT_FALSE(Panel().IsFullScreen());
    EXPECT_EQ(store.Screen(102).fullScreenMode, 0);
    std::vector<cmssim::SimRequest> full = sim.RequestsOfType("FullScreen");
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].message.Field("divisionNum").value_or(""), "4");
    EXPECT_EQ(sim.RequestsOfType("ExitFullScreen").size(), 1u);

    // Back to the wall: the bar goes, the title is the wall's.
    Panel().OnCellDoubleClicked(4);
    ASSERT_TRUE(Panel().IsFullScreen());
    view->BackToWall();
    EXPECT_FALSE(WallPanel().isHidden());
    EXPECT_TRUE(view->ModeBar().isHidden());
    EXPECT_EQ(view->Title(), L"Control room");
    // The next screen starts laid out, not in the last one's full screen.
    Enter(103);
    EXPECT_FALSE(Panel().IsFullScreen());
    EXPECT_EQ(Panel().PlayWnd()->GetZoomedCell(), -1);
    EXPECT_EQ(Panel().CellCount(), 9);

    // No answer within the wait: the operator is told so, not that the wall refused.
    sim.HoldAnswers("ChangeDivisionMode");
    view->ModeBar().SelectMode(1, 0);
    sim.ReleaseAnswers("ChangeDivisionMode");
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[2], view->Text("TVWall", "no_answer"));
    EXPECT_EQ(Panel().CellCount(), 9);
}

TEST_F(WallWindowsTest, NoticesFromAnotherOperatorReachTheCells) {
    Enter(103);
    ASSERT_FALSE(Panel().isHidden());
    // Another client plays a camera on cell 1 and then changes the mode.
    cmssim::CmsSimulator& cms = sim;
    cmssim::SimMessage play("TwPlayNotify");
    play.Add("actionType", 1);
    play.Add("groupName", "");
    play.Add("twId", 1);
    play.Add("screenId", 103);
    play.Add("divisionId", 4);
    play.Add("keepOther", 1);
    cmssim::SimElement& cell = play.Add("screenInfo").Add("division");
    cell.Add("divisionNum", 1);
    cell.Add("encoderName", "Dock camera");
    cell.Add("actionResult", 0);
    cell.Add("encoderChannel", 2);
    cell.Add("level", 1);
    cms.Push(play);
    ASSERT_TRUE(DispatchUntil([this] { return Panel().CellText(1).find("Dock camera") != std::string::npos; }, 10));
    EXPECT_NE(WallPanel().FindScreen(103)->Divisions().Find(1), nullptr);

    cmssim::SimMessage operate("TwOperateNotify");
    operate.Add("actionType", 2);
    operate.Add("twId", 1);
    operate.Add("screenId", 103);
    operate.Add("divisionId", 6);
    operate.Add("divisionNum", -1);
    operate.Add("operateMode", 0);
    cms.Push(operate);
    ASSERT_TRUE(DispatchUntil([this] { return Panel().CellCount() == 25; }, 10));
    EXPECT_EQ(view->ModeBar().CurrentMode(), 6);

    // Clearing every cell.
    operate.SetField("actionType", "3");
    cms.Push(operate);
    ASSERT_TRUE(DispatchUntil([this] { return Panel().CellText(1).empty(); }, 10));
    EXPECT_EQ(WallPanel().FindScreen(103)->Divisions().Size(), 0u);

    // An operation on another screen changes nothing here.
    operate.SetField("screenId", "104");
    operate.SetField("actionType", "2");
    operate.SetField("divisionId", "1");
    cms.Push(operate);
    store.PushOnline(0, {105});
    ASSERT_TRUE(DispatchUntil([this] { return WallPanel().FindScreen(105)->Info().onlineState == 0; }, 10));
    EXPECT_EQ(Panel().CellCount(), 25);
}

TEST_F(WallWindowsTest, FullScreenFromAnotherOperatorAndALockAfterAModeChange) {
    Enter(104);
    ASSERT_FALSE(Panel().isHidden());
    // Another operator's full screen comes as a notice; the panel asks for the state and zooms.
    ST_SCREEN_INFO screen = WallPanel().FindScreen(104)->Info();
    ASSERT_EQ(Pane().Config().FullScreen(screen, 3), 0);
    ASSERT_TRUE(DispatchUntil([this] { return Panel().IsFullScreen(); }, 10));
    EXPECT_EQ(Panel().PlayWnd()->GetZoomedCell(), 0);  // the state names no cell: the first
    ASSERT_EQ(Pane().Config().ExitFullScreen(1, 104), 0);
    ASSERT_TRUE(DispatchUntil([this] { return !Panel().IsFullScreen(); }, 10));

    // Locked meanwhile: after the mode change the tab goes back to the wall.
    store.SetLock(104, 1);
    view->ModeBar().SelectMode(2, 0);
    EXPECT_EQ(store.Screen(104).divisionId, 2);
    EXPECT_TRUE(Panel().isHidden());
    EXPECT_FALSE(WallPanel().isHidden());
    EXPECT_EQ(WallPanel().FindScreen(104)->Info().lockState, 1);
}

TEST_F(WallWindowsTest, GroupAndTourListsAsTheyReload) {
    CWallPlayList& groups = Pane().Groups();
    groups.ShowStored(99);  // a wall without groups
    ASSERT_EQ(groups.Tree().topLevelItemCount(), 1);
    QTreeWidgetItem* root = groups.Tree().topLevelItem(0);
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(root->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(groups.Selected(), -1);

    for (int round = 0; round < 2; ++round) {  // fetched twice: no group twice
        groups.Reload(1);
        ASSERT_TRUE(DispatchUntil([&] { return Listed(groups.Tree(), 2); }, 10));
        root = groups.Tree().topLevelItem(0);
        EXPECT_EQ(root->child(0)->text(0).toStdString(), "[001] Gates");
        EXPECT_EQ(root->child(1)->text(0).toStdString(), "Car park");  // number 0: the name alone
    }
    EXPECT_EQ(groups.Selected(), 1);
    EXPECT_EQ(groups.RunCommand(32783), 0);  // start the group: the CMS plays it on its wall
    EXPECT_EQ(store.Screen(101).cells.at(0).groupName, "Gates");
    store.Refuse("TwStopGroup", 7);
    EXPECT_EQ(groups.RunCommand(32784), 7);
    ASSERT_EQ(failures.size(), 1u) << "a refused stop is told";
    EXPECT_EQ(groups.RunCommand(32791), 0) << "a tour's command is no group's";

    CWallPlayList& tours = Pane().Tours();
    tours.Reload();
    tours.Reload();
    EXPECT_TRUE(DispatchUntil([&] { return Listed(tours.Tree(), 2); }, 10));
    DispatchUntil([] { return false; }, 1);
    EXPECT_EQ(Pane().Config().Tours().Size(), 3u) << "the root and two tours: the dropped load added none";
}

// The tab starts showing keyboard numbers: the tour and group lists show them
// from their first load, in either language.
TEST_F(WallWindowsTest, ListsOpenedAtStartShowKeyNumbersInBothLanguages) {
    IZLanguage* language = ZevoCreateLanguage();
    for (const char* file : {"culanguage_en.xml", "culanguage_cn.xml"}) {
        SCOPED_TRACE(file);
        table->Close();
        table = nullptr;
        DispatchUntil([] { return false; }, 0);
        ASSERT_EQ(language->Load((InstallFolder() + "tav/language/" + file).c_str(), TRUE), 0);
        OpenTable();
        ASSERT_TRUE(view->ShowsKeyNumbers());
        Pane().ShowList(WallPaneList::Tours);
        ASSERT_TRUE(DispatchUntil([&] { return Listed(Pane().Tours().Tree(), 2); }, 10));
        QTreeWidgetItem* tours = Pane().Tours().Tree().topLevelItem(0);
        EXPECT_EQ(tours->text(0).toStdString(), view->Text("TVWall", "tour_play"));
        EXPECT_EQ(tours->child(0)->text(0).toStdString(), "[001] Perimeter tour");
        EXPECT_EQ(tours->child(1)->text(0).toStdString(), "Night round");  // number 0: the name alone
        Pane().ShowList(WallPaneList::Groups);
        ASSERT_TRUE(DispatchUntil([&] { return Listed(Pane().Groups().Tree(), 2); }, 10));
        EXPECT_EQ(Pane().Groups().Tree().topLevelItem(0)->child(0)->text(0).toStdString(), "[001] Gates");
    }
    language->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
    language->Release();
}

// The tour and group lists load on a worker: the list says so, input goes on,
// a new login during the load leaves the list as the CMS gives it, and the
// tab's close during the load leaves it nothing to touch.
TEST_F(WallWindowsTest, TourAndGroupListsLoadOnAWorkerAndOutliveALoginAndAClose) {
    struct List {
        const char* type;
        std::function<void()> reload;
        std::function<CTreeCtrlEx&()> tree;
    };
    const List lists[] = {
        {"GetTour", [this] { Pane().Tours().Reload(); }, [this]() -> CTreeCtrlEx& { return Pane().Tours().Tree(); }},
        {"GetGroup", [this] { Pane().Groups().Reload(1); },
         [this]() -> CTreeCtrlEx& { return Pane().Groups().Tree(); }}};
    for (const List& list : lists) {
        SCOPED_TRACE(list.type);
        sim.HoldAnswers(list.type);
        const size_t asked = sim.RequestsOfType(list.type).size();
        list.reload();
        ASSERT_EQ(list.tree().topLevelItemCount(), 1);
        ASSERT_EQ(list.tree().topLevelItem(0)->childCount(), 1);
        EXPECT_EQ(list.tree().topLevelItem(0)->child(0)->text(0).toStdString(), "Loading...");
        ASSERT_TRUE(sim.WaitForRequests(list.type, asked + 1, 10000));
        bool ran = false;
        PostToUiThread([&] { ran = true; });
        EXPECT_TRUE(DispatchUntil([&] { return ran; }, 5)) << "the user-interface thread waits for the list";
        table->Init(channel, "session-4", "1000", "Head office", "1", "Head office", "1;4;");
        sim.ReleaseAnswers(list.type);
        list.reload();
        EXPECT_TRUE(DispatchUntil([&] { return Listed(list.tree(), 2); }, 10));
        EXPECT_TRUE(failures.empty()) << failures.front();

        sim.HoldAnswers(list.type);
        const size_t before = sim.RequestsOfType(list.type).size();
        list.reload();
        ASSERT_TRUE(sim.WaitForRequests(list.type, before + 1, 10000));
        table->Close();
        table = nullptr;
        sim.ReleaseAnswers(list.type);
        DispatchUntil([] { return false; }, 1);
        OpenTable();  // the next list on a tab of its own
    }
}

// The tab closed again and again while the CMS pushes play, operate and
// online notices without pause: nothing the notices posted runs after the
// close (the sanitizers watch), and every close ends promptly.
TEST_F(WallWindowsTest, ClosesCleanlyWhileNoticesPour) {
    table->Close();
    table = nullptr;
    std::atomic<bool> pouring{true};
    std::thread pusher([this, &pouring] {
        cmssim::SimMessage play("TwPlayNotify");
        for (const char* name : {"actionType", "twId", "divisionId", "keepOther"}) play.Add(name, 1);
        play.Add("groupName", "G");
        play.Add("screenId", 101);
        cmssim::SimElement& cell = play.Add("screenInfo").Add("division");
        for (const char* name : {"divisionNum", "actionResult", "encoderChannel", "level"}) cell.Add(name, 0);
        cell.Add("encoderName", "Gate camera");
        cmssim::SimMessage operate("TwOperateNotify");
        for (const char* name : {"twId", "divisionId", "operateMode"}) operate.Add(name, 1);
        operate.Add("actionType", 3);
        operate.Add("screenId", 101);
        operate.Add("divisionNum", -1);
        while (pouring) {
            sim.PushBurst({play, operate, play});
            store.PushOnline(1, {101, 102});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // A failed round ends the test early: the pusher stops then too, so the
    // failure is reported instead of ending the program.
    struct StopPusher {
        std::atomic<bool>& pouring;
        std::thread& pusher;
        ~StopPusher() {
            pouring = false;
            if (pusher.joinable()) pusher.join();
        }
    } stopPusher{pouring, pusher};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int rounds = 0;
    int closedInWaits = 0;
    // As many rounds as ten seconds allow, and at least a dozen however slow the machine.
    constexpr int kLeastRounds = 12;
    for (; rounds < 300 && (rounds < kLeastRounds || std::chrono::steady_clock::now() < end); ++rounds) {
        auto* next = new CTVWallTable([] { return ZCreatePlayWnd(); });
        const RECT rect{0, 0, 800, 600};
        ASSERT_EQ(next->Create(WindowHandle(&host), &rect, 1), 0);
        next->Init(channel, "session-3", "1000", "Head office", "1", "Head office", "1;4;");
        CWallPanel& panel = next->View()->Show().Wall();
        // The screens' answer comes behind what the socket holds of the flood:
        // on a busy machine under the sanitizers that takes seconds.
        ASSERT_TRUE(DispatchUntil([&panel] { return panel.Screens().size() == 9; }, 30)) << "round " << rounds;
        if (rounds % 2 == 1) {
            panel.Select(panel.FindScreen(101));
            next->View()->EnterSelectedScreen();
        }
        DispatchUntil([] { return false; }, 0);
        if (rounds % 4 != 3) {
            next->Close();
            continue;
        }
        // A request in flight: the tab closes inside the mode change's wait.
        CSpliteModeWnd& bar = next->View()->ModeBar();
        ASSERT_TRUE(cmssim::RunInsideHeldAnswer(
            sim, "ChangeDivisionMode", [&] { bar.SelectMode(bar.CurrentMode() == 7 ? 6 : 7, 0); },
            [&] { next->Close(); }))
            << "round " << rounds;
        ++closedInWaits;
    }
    pouring = false;
    pusher.join();
    DispatchUntil([] { return false; }, 0);
    EXPECT_GE(closedInWaits, kLeastRounds / 4);
}

// A camera dropped on a cell waits for TwRunStep; the CMS's play notice for
// the cell comes during that wait (the simulator sends it before its answer).
// What the CMS told stays: the drop's own guess does not overwrite it. And the
// tab closing inside the wait leaves the drop nothing to touch.
TEST_F(WallWindowsTest, ADropWaitingForTheCmsLeavesTheCellAsItsNoticeToldIt) {
    Enter(102);
    ASSERT_FALSE(Panel().isHidden());
    const auto insideTheWait = [this](const std::function<void()>& inside) {
        return cmssim::RunInsideHeldAnswer(
            sim, "TwRunStep", [&] { Drop(WallChannel("PU00000000000001-AV-0-01", "Gate camera", 8), 4); }, inside);
    };
    // The notice is held while the drop waits and applied after it, over the
    // drop's own guess (an empty channel): the CMS's channel stays.
    EXPECT_TRUE(insideTheWait([] {}));
    EXPECT_TRUE(DispatchUntil([&] { return Panel().CellText(4).find("Channel: CH01") != std::string::npos; }, 10))
        << Panel().CellText(4);
    const std::string told = Panel().CellText(4);
    EXPECT_NE(told.find("Gate camera"), std::string::npos);
    DispatchUntil([] { return false; }, 1);
    EXPECT_EQ(Panel().CellText(4), told);
    EXPECT_TRUE(failures.empty());

    EXPECT_TRUE(insideTheWait([&] {
        table->Close();
        table = nullptr;
    }));
    EXPECT_TRUE(failures.empty());
}
