/*
 * Runs the pane with the wall, tour and group lists and passes the config's results and notices on
 * to the views. Init attaches the connection and starts a timer; then LoadWalls reads the walls,
 * ShowWalls fills the tree, and SelectWall sets up the wall panel and starts LoadScreens. Notices
 * change to the UI thread through OnUiThread. Those on divisions, online state and locks also wait
 * in m_whileScreensLoad while their wall's screens load, until ShowScreens has placed the screens.
 * Shutdown stops the timer, the loads and the notices.
 */
#include "plugins/tvwall/view/CWallConfigWnd.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "language/TextTemplate.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/tvwall/dialogs/CWallKeyboard.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/CNullWallSink.h"
#include "plugins/tvwall/models/CScreenListSink.h"
#include "plugins/tvwall/view/CScreen.h"
#include "plugins/tvwall/view/CScreenPanel.h"
#include "plugins/tvwall/view/CTreeCtrlEx.h"
#include "plugins/tvwall/view/CWallPanel.h"
#include "plugins/tvwall/view/CWallPlayList.h"
#include "plugins/tvwall/view/WallWidgets.h"

namespace {

constexpr int kWallTreeId = 6200;
constexpr int kTourListId = 4532;
constexpr int kGroupListId = 4539;
constexpr int kButtonIds[3] = {6201, 6202, 6203};
constexpr const char* kButtonKeys[3] = {"show_wall", "tour_play", "group_play"};
constexpr int kFirstLoadMs = 200;
// Notices kept while a wall's screens load; a burst beyond drops the oldest.
constexpr size_t kNoticesWhileScreensLoadCap = 10000;

}  // namespace

CWallConfigWnd::CWallConfigWnd(IWallView& view, QWidget* parent)
    : QWidget(parent),
      m_view(view),
      m_config(*this),
      m_keyboard(std::make_unique<CWallKeyboard>(view, m_config, this)),
      m_tree(new CTreeCtrlEx(kWallTreeId, this)),
      m_tours(new CWallPlayList(WallPlayKind::Tours, view, this)),
      m_groups(new CWallPlayList(WallPlayKind::Groups, view, this)) {
    m_tree->AddImages("realtime\\cu_wall_tree.jpg", "realtime\\cu_wall_tree.jpg");
    m_tree->setAccessibleName(QString::fromStdString(view.Text("TVWall", "wall_tree")));
    SetDlgCtrlID(m_tours, kTourListId);
    SetDlgCtrlID(m_groups, kGroupListId);
    m_tours->hide();
    m_groups->hide();
    // The order is a contract: ShowList compares the list's number with the button index, and
    // LayOut uses it as an index into the list widgets.
    const WallPaneList lists[3] = {WallPaneList::Walls, WallPaneList::Tours, WallPaneList::Groups};
    for (int i = 0; i < 3; ++i) {
        auto* button = new CImgButton(12, this);
        SetDlgCtrlID(button, kButtonIds[i]);
        button->SetImages("realtime\\cu_wall_btn.jpg", "realtime\\cu_wall_sel_btn.jpg");
        const QString text = QString::fromStdString(view.Text("TVWall", kButtonKeys[i]));
        button->setText(text);
        button->setAccessibleName(text);
        // A copy for the lambda, as the array is gone once the constructor returns.
        const WallPaneList list = lists[i];
        connect(button, &QAbstractButton::clicked, this, [this, list] { ShowList(list); });
        m_buttons[i] = button;
    }
    m_firstLoad.setSingleShot(true);
    m_firstLoad.setInterval(kFirstLoadMs);
    connect(&m_firstLoad, &QTimer::timeout, this, [this] {
        LoadWalls();
        ShowList(WallPaneList::Walls);
        m_keyboard->Setup();
    });
    // Starts no load: only the tour and group lists load on being shown. The walls wait for the
    // timer that Init starts.
    ShowList(WallPaneList::Walls);
}

CWallConfigWnd::~CWallConfigWnd() { Shutdown(); }

// The config is detached before m_worker stops, because its notices are what post calls there. The
// destructor runs this again after an earlier call, so each step has to bear being repeated.
void CWallConfigWnd::Shutdown() {
    m_firstLoad.stop();
    m_keyboard->Shutdown();
    m_config.Detach();
    m_wallList.Shutdown();
    m_screenList.Shutdown();
    m_tours->StopLoading();
    m_groups->StopLoading();
    m_worker.Shutdown();
}

void CWallConfigWnd::Init(const std::string& rights, const std::string& domainId, IZevoCommand* command,
                          const std::string& sessionId, const std::string& user) {
    m_rights = rights;
    m_domainId = domainId;
    m_config.Attach(command, sessionId, domainId);
    m_config.SetUser(user);
    m_keyboard->Attach(command, sessionId, domainId, rights);
    m_config.InitWallRoot(m_view.Text("TVWall", "rttable").c_str());
    m_config.InitTourRoot(m_view.Text("TVWall", "tour_play").c_str());
    m_config.InitGroupRoot(m_view.Text("TVWall", "group").c_str());
    // Started last: its handler loads the walls, which needs the attached config and the wall root
    // made above.
    m_firstLoad.start();
}

void CWallConfigWnd::LoadWalls() {
    m_tree->DeleteAllItems();
    WallTree::Node* root = m_config.Walls().Root();
    if (!root) return;
    // Hundreds of walls take as many answers: the list loads on a worker of
    // its own CMS client, the tree says so meanwhile, and input goes on. A
    // newer load or the pane's close drops it.
    m_tree->ShowLoading(TextFromField(root->record.name, sizeof root->record.name),
                        m_view.Text("TVWall", "wall_loading"));
    // The worker reads into a config of its own and hands back only the list; m_config receives
    // the walls in ShowWalls.
    m_wallList.Run(
        "wall-list", m_config, [](CWallConfig& lists, CNullWallSink&) { return lists.ReadWalls(); },
        [this](std::vector<ST_WALL_NODE_INFO> walls) { ShowWalls(walls); });
}

void CWallConfigWnd::ShowWalls(const std::vector<ST_WALL_NODE_INFO>& loaded) {
    m_tree->DeleteAllItems();
    WallTree::Node* root = m_config.Walls().Root();
    if (!root) return;
    // The walls must be in m_config before CollectChildren reads them back for the tree, and
    // SelectWall later finds them there by id.
    for (const ST_WALL_NODE_INFO& wall : loaded) m_config.AddWall(wall);
    QTreeWidgetItem* top = m_tree->InsertRoot(TextFromField(root->record.name, sizeof root->record.name), 0);
    std::vector<WallTree::Node*> walls;
    WallTree::CollectChildren(m_config.Walls().Root(), walls);
    for (WallTree::Node* wall : walls)
        m_tree->InsertChild(TextFromField(wall->record.name, sizeof wall->record.name), wall->record.id, top);
    if (walls.empty()) m_tree->SetNoChildren(top);
    if (top) top->setExpanded(true);
    // A wall chosen before a refresh stays chosen while the CMS still has it.
    const bool kept = std::any_of(walls.begin(), walls.end(),
                                  [this](const WallTree::Node* wall) { return wall->record.id == m_currentWall; });
    // With wall 7 chosen and walls 3 and 5 loaded, the choice falls to 3. With no walls it becomes
    // -1, and SelectWall then empties the wall panel.
    if (!kept) m_currentWall = walls.empty() ? -1 : walls.front()->record.id;
    SelectWall(m_currentWall);
}

// Callers set m_currentWall first, as the group list below follows that field and not the
// argument.
void CWallConfigWnd::SelectWall(int wallId) {
    if (QTreeWidgetItem* item = m_tree->FindItemByData(wallId)) m_tree->SelectItemEx(item);
    // 0 is the root: it is highlighted, but the wall panel keeps the wall it shows.
    if (wallId == 0) return;
    CWallPanel& panel = m_view.WallPanel();
    m_view.BackToWall();
    // The old screens go before the new wall is set, so those loaded later are added to an empty
    // panel.
    panel.RemoveAllScreens();
    WallTree::Node* node = wallId > 0 ? m_config.Walls().Find(wallId) : nullptr;
    // An id of -1 stands for no wall; it stays when the wall is unknown or the argument is
    // negative.
    ST_WALL_NODE_INFO wall{-1, {}};
    if (node) wall = node->record;
    panel.SetCurrentWall(wall);
    m_view.OnWallChosen(wall);
    if (node) {
        LoadScreens(wallId);
    } else {
        DropScreenLoad();
    }
    m_view.ShowModeBar(0);
    // A hidden group list is left alone; ShowList brings it up to the current wall when it is
    // shown.
    if (!m_groups->isHidden()) {
        if (m_groups->Loaded()) {
            m_groups->FollowWall(m_currentWall);
        } else {
            m_groups->Reload(m_currentWall);
        }
    }
}

void CWallConfigWnd::LoadScreens(int wallId) {
    // Must come before m_screensLoadingFor is set, because it resets that field. It also throws
    // away the notices kept for the previous wall.
    DropScreenLoad();
    // A wall of many screens takes a page per twenty: they load like the
    // wall list, and input goes on meanwhile.
    m_screensLoadingFor = wallId;
    m_view.WallPanel().SetLoadingText(QString::fromStdString(m_view.Text("TVWall", "wall_loading")));
    m_screenList.Run<CScreenListSink>(
        "wall-screens", m_config,
        [wallId](CWallConfig& lists, CScreenListSink& screens) {
            lists.LoadScreens(wallId);
            return LoadedScreens{screens.TakeScreens(), lists.ListIncomplete()};
        },
        [this, wallId](LoadedScreens loaded) {
            // A late result is ignored: if wall 4 was loading and wall 9 was chosen since, 4 no
            // longer matches.
            if (wallId == m_screensLoadingFor) ShowScreens(wallId, loaded);
        });
}

void CWallConfigWnd::ShowScreens(int wallId, const LoadedScreens& loaded) {
    CWallPanel& panel = m_view.WallPanel();
    std::deque<std::function<void()>> waited;
    // The kept calls move to a local list, so nothing they do can change the list being walked.
    // The loading mark is cleared as well, so new notices for this wall run at once.
    waited.swap(m_whileScreensLoad);
    m_screensLoadingFor = -1;
    panel.SetLoadingText(QString());
    // If the panel has moved on to another wall, both the screens and the kept notices are
    // dropped.
    if (panel.CurrentWall().id != wallId) return;
    for (const PlacedScreen& screen : loaded.screens)
        panel.AddScreen(screen.info, screen.x, screen.y, screen.length, screen.width);
    // A cut list says so on the wall, with how many screens it shows.
    panel.SetIncompleteText(loaded.cut
                                ? QString::fromStdString(FillTemplate(m_view.Text("TVWall", "list_incomplete"), {},
                                                                      {static_cast<long long>(loaded.screens.size())}))
                                : QString());
    // Run after the screens are placed, so each notice can find its screen, and oldest first, so
    // the latest state wins.
    for (const auto& call : waited) call();
}

// The load, its mark, the kept notices and the loading text go together; a kept notice left behind
// would be run after a later wall's load.
void CWallConfigWnd::DropScreenLoad() {
    m_screenList.Drop();
    m_screensLoadingFor = -1;
    m_whileScreensLoad.clear();
    m_view.WallPanel().SetLoadingText(QString());
}

// While wall 4 loads, a notice for wall 4 is kept and one for wall 9 runs at once; the call itself
// then checks for the current wall.
void CWallConfigWnd::ForWallScreens(int twId, std::function<void()> call) {
    if (twId != m_screensLoadingFor) {
        call();
        return;
    }
    // Past the cap the oldest go: a screen's later notices tell its state again.
    if (m_whileScreensLoad.size() >= kNoticesWhileScreensLoadCap) m_whileScreensLoad.pop_front();
    m_whileScreensLoad.push_back(std::move(call));
}

void CWallConfigWnd::Refresh() {
    DropScreenLoad();
    m_view.BackToWall();
    m_view.WallPanel().RemoveAllScreens();
    m_config.InitWallRoot(m_view.Text("TVWall", "rttable").c_str());
    m_config.InitTourRoot(m_view.Text("TVWall", "tour_play").c_str());
    m_config.InitGroupRoot(m_view.Text("TVWall", "group").c_str());
    // The screens come back through this load: ShowWalls calls SelectWall, which starts
    // LoadScreens for the chosen wall.
    LoadWalls();
    m_tours->Reload();
    m_groups->Reload(m_currentWall);
}

void CWallConfigWnd::ShowList(WallPaneList list) {
    m_shown = list;
    m_tree->setVisible(list == WallPaneList::Walls);
    // Read on demand; once loaded, switching back to the list does not fetch it again.
    if (list == WallPaneList::Tours && !m_tours->Loaded()) m_tours->Reload();
    if (list == WallPaneList::Groups) {
        // Comes before the load, because Reload is given no wall here.
        m_groups->FollowWall(m_currentWall);
        if (!m_groups->Loaded()) m_groups->Reload();
    }
    m_tours->setVisible(list == WallPaneList::Tours);
    m_groups->setVisible(list == WallPaneList::Groups);
    for (int i = 0; i < 3; ++i) {
        const bool pressed = static_cast<int>(list) == i;
        m_buttons[i]->SetImages(pressed ? "realtime\\cu_wall_press_btn.jpg" : "realtime\\cu_wall_btn.jpg",
                                "realtime\\cu_wall_sel_btn.jpg");
    }
    // Needed on every switch, as LayOut places only the list that is shown.
    LayOut();
}

void CWallConfigWnd::resizeEvent(QResizeEvent*) { LayOut(); }

void CWallConfigWnd::LayOut() {
    if (width() <= 0 || height() <= 0) return;
    // The first button's picture gives the height for all three; 20 is used when it reports no
    // height.
    const int bh = m_buttons[0]->GetImageHeight() > 0 ? m_buttons[0]->GetImageHeight() : 20;
    const WallPaneLayout layout = LayOutWallPane(width(), height(), bh, m_shown);
    PlaceWidget(m_buttons[0], layout.wallButton);
    PlaceWidget(m_buttons[1], layout.tourButton);
    PlaceWidget(m_buttons[2], layout.groupButton);
    QWidget* lists[3] = {m_tree, m_tours, m_groups};
    PlaceWidget(lists[static_cast<int>(m_shown)], layout.list);
}

// The answer is 0 for every notice, so the tree takes a begin-drag as refused and walls cannot be
// dragged.
LRESULT CWallConfigWnd::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_TREEEX_NOTIFY && lParam) OnTreeNotice(*reinterpret_cast<const TreeExNotify*>(lParam));
    return 0;
}

void CWallConfigWnd::OnTreeNotice(const TreeExNotify& notice) {
    if (notice.code != kTreeExClick) return;
    QTreeWidgetItem* item = m_tree->FindItemByData(notice.itemData);
    // The tree reports the button before it expands the item, so children added here show as it
    // opens. An item that already has children is left as it is, which avoids adding them twice.
    if (notice.hit == kTreeExHitButton) {
        if (!item || item->childCount() > 0) return;
        std::vector<WallTree::Node*> children;
        WallTree::CollectChildren(m_config.Walls().Find(notice.itemData), children);
        for (WallTree::Node* child : children)
            m_tree->InsertChild(TextFromField(child->record.name, sizeof child->record.name), child->record.id, item);
        if (children.empty()) m_tree->SetNoChildren(item);
        return;
    }
    if (notice.hit != kTreeExHitItem || notice.itemData == kTreeExLoadingData) return;
    const int wall = item ? notice.itemData : -1;
    // A click on the wall already chosen does not load its screens again.
    if (wall == m_currentWall) return;
    // A click on the root leaves the choice alone. With wall 5 chosen, clicking the root and then
    // wall 5 again loads nothing.
    if (wall != 0) m_currentWall = wall;
    SelectWall(wall);
}

// ---- results and notices ----

void CWallConfigWnd::OnUiThread(std::function<void()> call) {
    // On the UI thread the call runs before this returns; from another thread it runs later, so
    // callers must capture their arguments by value.
    if (IsUiThread()) {
        call();
    } else {
        m_worker.Post(std::move(call));
    }
}

// When this is true the panel has a selected screen, so ApplyOperate and ApplyPlay use Selected()
// without a null check.
bool CWallConfigWnd::IsSelectedScreen(int twId, int screenId) const {
    CWallPanel& panel = m_view.WallPanel();
    return twId == panel.CurrentWall().id && panel.Selected() && panel.Selected()->Info().id == screenId;
}

void CWallConfigWnd::OnScreenInfo(const ST_SCREEN_INFO& screen, float x, float y, float length, float width) {
    // This places a screen and does not change one, so it need not wait for the wall's screens.
    OnUiThread([this, screen, x, y, length, width] { m_view.WallPanel().AddScreen(screen, x, y, length, width); });
}

void CWallConfigWnd::OnDivisionInfo(int twId, int screenId, int divisionId, const ST_DIVISION_INFO& division,
                                    int fromNotify) {
    // The thread change comes first, because ForWallScreens works on the loading mark and the kept
    // notices without a lock.
    OnUiThread([=] { ForWallScreens(twId, [=] { ApplyDivision(twId, screenId, divisionId, division, fromNotify); }); });
}

void CWallConfigWnd::ApplyDivision(int twId, int screenId, int divisionId, const ST_DIVISION_INFO& division,
                                   int fromNotify) {
    CWallPanel& wall = m_view.WallPanel();
    // Checked when the call runs, as the wall may have changed while it waited.
    if (twId != wall.CurrentWall().id) return;
    CScreenPanel& panel = m_view.ScreenPanel();
    // The cell text is written only for the shown screen outside full screen. With fromNotify 0
    // the panel must also be visible; any other value reaches a hidden panel too. The wall's own
    // copy is updated in every case.
    if (panel.Shown() && panel.ShownInfo().id == screenId && !panel.IsFullScreen() &&
        (fromNotify != 0 || !panel.isHidden()))
        panel.SetCellText(division.divisionNum, division);
    wall.UpdateDivision(screenId, divisionId, division);
}

void CWallConfigWnd::OnTwOperate(int actionType, int twId, int screenId, int divisionId, int divisionNum,
                                 int operateMode) {
    OnUiThread([=] { ApplyOperate(actionType, twId, screenId, divisionId, divisionNum, operateMode); });
}

void CWallConfigWnd::ApplyOperate(int actionType, int twId, int screenId, int divisionId, int divisionNum,
                                  int operateMode) {
    if (!IsSelectedScreen(twId, screenId)) return;
    CScreenPanel& panel = m_view.ScreenPanel();
    CScreen* screen = m_view.WallPanel().Selected();
    switch (actionType) {
    case 0:
        if (!panel.IsFullScreen()) m_config.GetScreenState(twId, screenId, 0, 1);
        break;
    case 1:
        if (panel.IsFullScreen()) panel.LeaveFullScreen();
        break;
    case 2:
        // Skipped when the panel already has this mode, so a notice that repeats the present state
        // does not set it again.
        if (operateMode == 0 && divisionId != panel.CurrentMode() && panel.Shown() == screen) {
            m_view.ShowModeBar(divisionId);
            panel.SetDivisionMode(divisionId, true);
        }
        break;
    case 3:
        if (operateMode != 0) break;
        // A negative number clears every cell. Otherwise one cell is cleared, unless it is the one
        // in full screen: with cell 3 in full screen, 2 is cleared and 3 keeps its text.
        if (divisionNum < 0) {
            for (int i = 0; i < panel.CellCount(); ++i) panel.ClearCellText(i);
        } else if (divisionNum != panel.FullScreenCell().divisionNum || !panel.IsFullScreen()) {
            panel.ClearCellText(divisionNum);
        }
        // The record goes even when the cell kept its text, and a negative number is passed on as
        // it is.
        screen->Divisions().Remove(divisionNum);
        break;
    default:
        break;
    }
}

void CWallConfigWnd::OnScreenOnline(int twId, int screenId, int onlineState) {
    OnUiThread([=] {
        ForWallScreens(twId, [=] {
            // The wall is compared inside the kept call, so the test is made when the notice
            // finally runs.
            if (twId == m_view.WallPanel().CurrentWall().id) m_view.WallPanel().SetScreenOnline(screenId, onlineState);
        });
    });
}

void CWallConfigWnd::OnScreenLock(int twId, int screenId, int lockState) {
    OnUiThread([=] {
        ForWallScreens(twId, [=] {
            if (twId == m_view.WallPanel().CurrentWall().id) m_view.WallPanel().SetScreenLock(screenId, lockState);
        });
    });
}

void CWallConfigWnd::OnTwPlay(int twId, int screenId, int divisionId, int keepOther) {
    OnUiThread([=] { ApplyPlay(twId, screenId, divisionId, keepOther); });
}

void CWallConfigWnd::ApplyPlay(int twId, int screenId, int divisionId, int keepOther) {
    if (!IsSelectedScreen(twId, screenId)) return;
    CScreenPanel& panel = m_view.ScreenPanel();
    CScreen* screen = m_view.WallPanel().Selected();
    // With 0 the other cells are emptied, except the one in full screen: with four cells and cell
    // 2 in full screen, 0, 1 and 3 are cleared.
    if (keepOther == 0) {
        screen->Divisions().Remove(-1);
        for (int i = 0; i < panel.CellCount(); ++i)
            if (!panel.IsFullScreen() || i != panel.FullScreenCell().divisionNum) panel.ClearCellText(i);
    }
    // Compared with the mode in the screen's own record, where ApplyOperate asks the panel for its
    // current mode.
    if (divisionId != screen->Info().divisionId && panel.Shown() == screen) {
        m_view.ShowModeBar(divisionId);
        panel.SetDivisionMode(divisionId, true);
    }
}

void CWallConfigWnd::OnFullScreenState(int mode, const ST_DIVISION_INFO& division) {
    // Passed on without a wall or screen check here; the division record is copied, as the call
    // may run after the notice has returned.
    OnUiThread([=] { m_view.ScreenPanel().OnFullScreenState(mode, division); });
}
