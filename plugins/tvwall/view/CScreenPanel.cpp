/*
 * Shows the cells of one wall screen as texts in an embedded play window and turns drops, menus
 * and double clicks into requests to the wall configuration. m_screen is the screen shown, m_info
 * a working copy of its record, m_mode its division and m_cellTexts one text per cell. ShowScreen
 * takes these over and SetLayout splits the window and refills the texts from the screen's stored
 * divisions. Requests and menus run other events while they wait, so the methods check that the
 * panel, and where needed the screen, is still there before they go on.
 */
#include "plugins/tvwall/view/CScreenPanel.h"

#include <QCursor>

#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "controls/ZMenuEx.h"
#include "nodetree/IZNodeTree.h"
#include "palette/WallPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/PlayWndEmbedding.h"
#include "playwnd/ZPlayWndNotice.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/ChannelDrop.h"
#include "plugins/tvwall/models/ChannelIds.h"
#include "plugins/tvwall/models/DivisionModes.h"
#include "plugins/tvwall/models/WallTexts.h"
#include "plugins/tvwall/models/WallXmlRead.h"
#include "plugins/tvwall/view/CScreen.h"
#include "plugins/tvwall/view/CTreeCtrlEx.h"
#include "plugins/tvwall/view/WallCommands.h"

namespace {

constexpr int kPlayWndControlId = 6512;
constexpr int kMostCells = 36;

}  // namespace

CScreenPanel::CScreenPanel(IWallView& view, QWidget* parent, WallPlayWndFactory playWnd)
    : QWidget(parent), m_view(view) {
    m_fullCell = EmptyDivision();
    setAccessibleName(QString::fromStdString(view.Text("TVWall", "screen_panel")));
    CreatePlayWnd(playWnd);
    SetLayout(m_mode, false);
}

CScreenPanel::~CScreenPanel() { Shutdown(); }

void CScreenPanel::CreatePlayWnd(WallPlayWndFactory factory) {
    // A grid of texts: no tool strip, no video.
    const EmbeddedPlayWnd made =
        MakeEmbeddedPlayWnd(factory, this, kPlayWndControlId, {FALSE, WallPalette::kCellBack, WallPalette::kCellText});
    m_playWnd = made.playWnd;
    m_playWidget = made.widget;
    // If no play window could be made, m_playWnd stays null. The panel still keeps its cell texts
    // then, which is why the other methods test the pointer before each use.
    if (!m_playWnd) return;
    m_playWnd->EnableSplitterDrag(FALSE);
    m_playWnd->SetPromptMultiLine(TRUE);
    m_playWnd->ReserveWindows(kMostCells);
}

// The null pointer set at the end marks the work as done, so a later call, such as the
// destructor's, returns at once. Playing is stopped and each window's text and substitute are
// removed while the play window still exists; only then is the widget closed and deleted.
void CScreenPanel::Shutdown() {
    if (!m_playWnd) return;
    m_playWnd->StopAll(TRUE);
    for (int i = 0; i < m_playWnd->GetTotalWindowCount(); ++i) {
        m_playWnd->SetWndStatusText(i, nullptr);
        m_playWnd->DestroySubstituteWnd(i);
    }
    if (m_playWidget) SendMessage(WindowHandle(m_playWidget), WM_CLOSE, 0, 0);
    delete m_playWidget.data();
    m_playWnd = nullptr;
}

void CScreenPanel::resizeEvent(QResizeEvent*) {
    if (m_playWidget) m_playWidget->setGeometry(rect());
}

// Null only drops the screen: m_info, m_mode and the texts keep their last values, and the actions
// that test m_screen do nothing.
void CScreenPanel::ShowScreen(CScreen* screen) {
    m_screen = screen;
    if (!screen) return;
    m_info = screen->Info();
    m_mode = m_info.divisionId;
    // While a cell is zoomed the split is left alone; LeaveFullScreen lays out later from the
    // m_mode stored here.
    if (!m_fullScreen) SetLayout(m_mode, false);
}

int CScreenPanel::CellCount() const { return static_cast<int>(m_cellTexts.size()); }

std::string CScreenPanel::CellText(int cell) const {
    return cell >= 0 && cell < CellCount() ? m_cellTexts[static_cast<size_t>(cell)] : std::string();
}

int CScreenPanel::CellAt(const POINT& screenPoint) const {
    if (!m_playWnd) return -1;
    const int cell = m_playWnd->HitTest(&screenPoint);
    // The play window can hold more windows than the division has cells, so an index past the
    // division counts as no cell. With 9 cells, a hit on window 9 gives -1.
    return cell < CellCount() ? cell : -1;
}

int CScreenPanel::SelectedCell() const {
    const int cell = m_playWnd ? m_playWnd->GetSelectedWindow() : -1;
    return cell < CellCount() ? cell : -1;
}

// Splits the play window and fits the list of texts to the division. A mode that is not a division
// leaves the split as it is but empties the list, so CellCount is 0 and every cell index is
// refused. With layoutOnly the texts are not rebuilt: going from 16 cells to 9 keeps the first
// nine.
void CScreenPanel::SetLayout(int mode, bool layoutOnly) {
    if (m_playWnd && IsDivisionMode(mode)) {
        int rows = 0, columns = 0;
        if (DivisionGrid(mode, rows, columns)) {
            m_playWnd->SetSplit(rows, columns, FALSE);
        } else {
            m_playWnd->SetSpecialSplit(1, FALSE);  // one large cell and five small
        }
    }
    const int cells = IsDivisionMode(mode) ? DivisionCellCount(mode) : 0;
    m_cellTexts.resize(static_cast<size_t>(cells));
    if (layoutOnly) return;
    for (int i = 0; i < cells; ++i) {
        // A cell without a stored division, or any cell when no screen is set, is cleared, so no
        // text of an earlier screen stays behind.
        const ST_DIVISION_INFO* division = m_screen ? m_screen->Divisions().Find(i) : nullptr;
        if (division) {
            SetCellText(i, *division);
        } else {
            ClearCellText(i);
        }
    }
}

namespace {

constexpr int kCompactCells = 25;

}  // namespace

// The form of the text depends on the current number of cells, so SetLayout must have resized the
// list before this is called.
void CScreenPanel::SetCellText(int cell, const ST_DIVISION_INFO& division) {
    if (cell < 0 || cell >= CellCount()) return;
    const WallTextSource text = [this](const char* section, const char* key) { return m_view.Text(section, key); };
    // The small cells of 25 and 36 have room for three short lines.
    const std::string lines =
        CellCount() >= kCompactCells ? CompactCellText(text, division) : ::CellText(text, division);
    m_cellTexts[static_cast<size_t>(cell)] = lines;
    if (m_playWnd) m_playWnd->SetWndPromptText(cell, lines.empty() ? nullptr : lines.c_str());
}

void CScreenPanel::ClearCellText(int cell) {
    if (cell < 0 || cell >= CellCount()) return;
    m_cellTexts[static_cast<size_t>(cell)].clear();
    if (m_playWnd) m_playWnd->SetWndPromptText(cell, nullptr);
}

// Changes the division, either because a notice told of it or because the operator asks for it. A
// notice only needs the panel to follow, so no request is sent and the texts stay. The operator's
// change is sent first and applied only when the result is 0. Returns false for the current mode,
// for no screen, for an invalid mode, after a refusal, or when the panel is gone.
bool CScreenPanel::SetDivisionMode(int mode, bool fromNotify) {
    if (mode == m_mode || !m_screen || !IsDivisionMode(mode)) return false;
    if (fromNotify) {
        m_mode = mode;
        if (!m_fullScreen) SetLayout(mode, true);
        m_info.divisionId = mode;
        return true;
    }
    CWaitCursor wait;
    // Each request's wait runs other events, which may close this panel.
    const QPointer<CScreenPanel> self(this);
    const int result = m_view.Config().SendChangeSpliteMode(m_info.twId, m_info.id, mode);
    if (!self) return false;
    if (result != 0) {
        // The decoder keeps its layout: so do the cells. The message waits for the operator, not the other way.
        wait.Restore();
        m_view.ShowFailure(WallRefusalText([this](const char* s, const char* k) { return m_view.Text(s, k); }, result,
                                           m_view.Config().LastAnswered()));
        return false;
    }
    if (!m_screen) return true;  // the screen went while the request waited
    m_mode = mode;
    if (m_fullScreen) {
        // The new split replaces the zoomed view, so the full-screen state is dropped before the
        // cells are laid out again.
        m_fullScreen = false;
        m_fullCell = EmptyDivision();
        if (m_playWnd) m_playWnd->ZoomCell(FALSE, 0);
    }
    // The removal comes before the state request. The other way round it would also act on
    // anything stored during that request's wait.
    m_screen->Divisions().Remove(-1);
    m_view.Config().GetScreenState(m_info.twId, m_info.id, 0, 0);
    if (!self) return false;  // nothing of the panel, nor of the bar that asked, is left
    if (!m_screen) return true;
    SetLayout(mode, false);
    // The wait may have changed the screen's record, so the copy is taken afresh. The new mode is
    // then written to both, as the record may still hold the old one.
    m_info = m_screen->Info();
    m_info.divisionId = mode;
    m_screen->Info().divisionId = mode;
    if (m_info.lockState == 1) m_view.BackToWall();
    return true;
}

void CScreenPanel::DropChannel(const NodeInfo& channel, int cell) {
    if (!m_screen) return;
    // A copy, because m_info can change to another screen's record during the wait; the answer
    // belongs to the screen that was asked.
    const ST_SCREEN_INFO asked = m_info;
    const uint64_t version = m_screen->Divisions().Version(cell);
    const QPointer<CScreenPanel> self(this);
    const int result = m_view.Config().SendTWRequest(channel, asked, cell);
    // The wait ran other events: the panel may be gone, another screen shown,
    // or the CMS's play notice for the cell come; what it told wins over the
    // drop's own guess.
    if (!self) return;
    const WallTextSource text = [this](const char* section, const char* key) { return m_view.Text(section, key); };
    const ChannelDropOutcome outcome = DecideChannelDrop(text, channel, cell, result);
    if (!outcome.shown) {
        m_view.ShowFailure(outcome.message);
        return;
    }
    // The wall id and the screen id must both match, since the result may be drawn only on the
    // screen it was asked for.
    if (!m_screen || m_info.twId != asked.twId || m_info.id != asked.id) return;
    // The version was read before the request. If it was 4 then and is 5 now, the cell was updated
    // during the wait, and that newer content is kept.
    if (m_screen->Divisions().Version(cell) != version) return;
    SetCellText(cell, outcome.division);
    m_screen->Divisions().Store(outcome.division);
}

// The request yields only a result code, so on success the cell's text is made here from the
// dropped item's name. On failure the cell keeps what it showed.
void CScreenPanel::DropTour(int cell, int tourId, const std::string& tourName) {
    if (!m_screen) return;
    const QPointer<CScreenPanel> self(this);
    const int result = m_view.Config().SendTourPlay(tourId, m_info, cell);
    if (!self) return;  // closed during the wait
    if (result != 0) {
        m_view.ShowRequestFailure(result);
        return;
    }
    ST_DIVISION_INFO tour = EmptyDivision();
    tour.divisionNum = cell;
    tour.actionType = kActionTour;
    CopyTextToField(tour.groupName, sizeof tour.groupName, tourName.c_str());
    tour.encoderChannel = -1;
    tour.level = -1;
    SetCellText(cell, tour);
}

// Entering needs both a nonzero mode and a valid cell number. Anything else, even a nonzero mode
// with cell -1, counts as leaving, and does nothing if the panel is not in full screen.
void CScreenPanel::OnFullScreenState(int mode, const ST_DIVISION_INFO& division) {
    if (mode != 0 && division.divisionNum >= 0) {
        if (m_playWnd) m_playWnd->ZoomCell(TRUE, division.divisionNum);
        m_fullScreen = true;
        m_fullCell = division;
        SetCellText(division.divisionNum, division);
        return;
    }
    if (m_fullScreen) LeaveFullScreen();
}

// The zoom is undone while m_fullCell still names the cell, with 0 standing in for a negative
// number. The full layout afterwards picks up a division or screen that ShowScreen took over
// during the zoom.
void CScreenPanel::LeaveFullScreen() {
    if (m_playWnd && m_fullScreen) m_playWnd->ZoomCell(FALSE, m_fullCell.divisionNum < 0 ? 0 : m_fullCell.divisionNum);
    m_fullScreen = false;
    m_fullCell = EmptyDivision();
    SetLayout(m_mode, false);
}

// Toggles full screen: a double click in full screen asks to leave it, otherwise it asks to
// enlarge the cell that was hit.
void CScreenPanel::OnCellDoubleClicked(int cell) {
    if (!m_screen) return;
    CWaitCursor wait;
    // Each request's wait runs other events, which may close this panel.
    const QPointer<CScreenPanel> self(this);
    if (m_fullScreen) {
        m_view.Config().ExitFullScreen(m_info.twId, m_info.id);
        if (!self) return;
        // The state is reset only if the click or the remembered record names a cell.
        if (cell >= 0 || m_fullCell.divisionNum >= 0) {
            m_fullScreen = false;
            m_fullCell = EmptyDivision();
            SetLayout(m_mode, false);
        }
        return;
    }
    if (cell < 0) return;
    m_view.Config().FullScreen(m_info, cell);
    if (!self) return;
    m_fullScreen = true;
    const ST_DIVISION_INFO* stored = m_screen ? m_screen->Divisions().Find(cell) : nullptr;
    // The screen may have gone during the wait, and the cell may have no stored division; both
    // give an empty record. The cell number is therefore set separately, so that leaving knows
    // which cell was zoomed.
    m_fullCell = stored ? *stored : EmptyDivision();
    m_fullCell.divisionNum = cell;
}

// Runs a command chosen from one of the three menus. The stop and clear commands share one
// request: its last argument is 1 for stop and 0 for clear, and cell -1 stands for the whole
// screen. The commands for a single cell do nothing when no cell is selected.
void CScreenPanel::RunCommand(UINT command) {
    const int cell = SelectedCell();
    CWallConfig& config = m_view.Config();
    switch (command) {
    case kCmdReturnScreen:
        m_view.BackToWall();
        break;
    case kCmdStopTwPlay:
        if (cell >= 0) config.ClearDivision(m_info.twId, m_info.id, cell, 1);
        break;
    case kCmdStopScreen:
        config.ClearDivision(m_info.twId, m_info.id, -1, 1);
        break;
    case kCmdClearTwPlay:
        if (cell >= 0) config.ClearDivision(m_info.twId, m_info.id, cell, 0);
        break;
    case kCmdClearScreen:
        config.ClearDivision(m_info.twId, m_info.id, -1, 0);
        break;
    case kCmdMainStream:
    case kCmdSubStream:
    case kCmdSub2Stream:
        // The level is the distance from the first stream command, so the three ids must stay
        // consecutive: the third gives level 2. ShowStreamMenu builds the ids by the same sum. The
        // node and tree are those of the last right click.
        if (m_menuTree) m_menuTree->SetStreamLevel(m_menuNode.nodeId, static_cast<int>(command - kCmdMainStream));
        break;
    case kCmdStopTour:
        if (m_menuTour > 0) {
            const int tour = m_menuTour;
            m_menuTour = 0;  // before the request's wait, which may close this panel
            config.SendTourStop(tour);
        }
        break;
    default:
        break;
    }
}

void CScreenPanel::ShowCellMenu(const QPoint& global) {
    CWatchedWindow<ZMenuEx> menu(this);
    auto add = [&](UINT id, const char* key) {
        menu->AppendMenu(MF_STRING, id, QString::fromStdString(m_view.Text("TVWall", key)).toStdWString());
    };
    add(kCmdReturnScreen, "return_screen");
    menu->AppendMenu(MF_SEPARATOR);
    add(kCmdStopTwPlay, "stop_TWPlay");
    add(kCmdStopScreen, "stop_all_TWPlay");
    menu->AppendMenu(MF_SEPARATOR);
    add(kCmdClearTwPlay, "clear_TWPlay");
    add(kCmdClearScreen, "clear_all_TWPlay");
    const QPointer<CScreenPanel> self(this);  // the menu's loop runs other events
    const int chosen =
        menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, global.x(), global.y(), WindowHandle(this));
    if (self && chosen > 0) RunCommand(static_cast<UINT>(chosen));
}

void CScreenPanel::ShowStreamMenu(const NodeInfo& node, const QPoint& global) {
    CWatchedWindow<ZMenuEx> menu(this);
    // The current level gets the check mark: level 1 marks the second entry.
    const int level = EffectiveStreamLevel(node.streamLevel);
    const char* keys[] = {"stream_main", "stream_subfirst", "stream_subsecond"};
    for (int i = 0; i < 3; ++i)
        menu->AppendMenu(MF_STRING | (i == level ? MF_CHECKED : 0), kCmdMainStream + static_cast<UINT>(i),
                         QString::fromStdString(m_view.Text("realtime", keys[i])).toStdWString());
    const QPointer<CScreenPanel> self(this);  // the menu's loop runs other events
    const int chosen =
        menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, global.x(), global.y(), WindowHandle(this));
    if (self && chosen > 0) RunCommand(static_cast<UINT>(chosen));
}

void CScreenPanel::ShowTourMenu(const QPoint& global) {
    CWatchedWindow<ZMenuEx> menu(this);
    menu->AppendMenu(MF_STRING, kCmdStopTour,
                     QString::fromStdString(m_view.Text("TVWall", "stop_tour")).toStdWString());
    const QPointer<CScreenPanel> self(this);  // the menu's loop runs other events
    const int chosen =
        menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, global.x(), global.y(), WindowHandle(this));
    if (self && chosen > 0) RunCommand(static_cast<UINT>(chosen));
}

// Answers the camera tree's notices through notice.result, which is also returned. It is cleared
// first, so an event or node that is not handled reports 0.
int CScreenPanel::OnNodeTreeNotify(NodeTreeNotify& notice, IZNodeTree* tree) {
    notice.result = 0;
    switch (notice.event) {
    case kNodeTreeRightClick:
        if (notice.node.kind != kNodeVideoChannel) break;
        // The node and its tree are stored before the menu opens, because RunCommand reads them
        // once an entry is chosen.
        m_menuNode = notice.node;
        m_menuTree = tree;
        ShowStreamMenu(notice.node, QPoint(notice.point.x, notice.point.y));
        break;
    case kNodeTreeBeginDrag:
        // The answer to a drag start is the play window's handle. Window handles carry only 32
        // significant bits, so the narrowing to int32_t loses nothing. Other node kinds get 0.
        if (notice.node.kind == kNodeVideoChannel && m_playWidget)
            notice.result = static_cast<int32_t>(reinterpret_cast<intptr_t>(WindowHandle(m_playWidget)));
        break;
    case kNodeTreeDragMove:
        notice.result = 1;
        break;
    case kNodeTreeDrop: {
        const POINT point = notice.point;  // a copy: the packed record's fields are unaligned
        const int cell = CellAt(point);
        // Only a video channel released over a cell of the division starts a request, but the
        // result is 1 for every drop.
        if (cell >= 0 && notice.node.kind == kNodeVideoChannel) DropChannel(notice.node, cell);
        notice.result = 1;
        break;
    }
    default:
        break;
    }
    return notice.result;
}

intptr_t CScreenPanel::OnTourNotify(const TreeExNotify& notice, const std::string& itemText) {
    switch (notice.code) {
    case kTreeExRightClick:
        // Stored even when the item is not a tour, so that a tour from an earlier right click is
        // not kept. Item data above 0 is taken as a tour id.
        m_menuTour = notice.itemData;
        if (m_menuTour > 0) ShowTourMenu(QPoint(notice.x, notice.y));
        return 0;
    case kTreeExBeginDrag:
        return m_playWidget ? reinterpret_cast<intptr_t>(WindowHandle(m_playWidget)) : 0;
    case kTreeExDrop: {
        const int cell = CellAt(POINT{notice.x, notice.y});
        if (cell >= 0 && notice.itemData > 0) DropTour(cell, notice.itemData, itemText);
        return 0;
    }
    default:
        return 0;
    }
}

// Takes the play window's notices, whose record arrives as a pointer in lParam. The result is
// written before the handlers run, because they may wait and the panel may be closed meanwhile;
// after them neither the record nor a member is touched.
LRESULT CScreenPanel::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_PLAYWND_NOTICE || !lParam) return 0;
    auto* notice = reinterpret_cast<ZPlayWndNotice*>(lParam);
    notice->result = 0;
    if (notice->code == PWN_DBLCLICK) {
        OnCellDoubleClicked(notice->index);
    } else if (notice->code == PWN_CONTEXT) {
        ShowCellMenu(QCursor::pos());
    }
    return 0;
}
