/*
 * Shows the wall's tours or its groups as a flat list under one root, with m_kind choosing the
 * client tree, the menu and the requests. The records live in the client's trees; this widget
 * keeps only the wall id, the selected id and the drawn items. Reload fetches the records on a
 * worker and draws them when they arrive, while ShowStored draws what the tree already holds. Both
 * need a root in the client's tree and empty the list without one. A right click sets the
 * selection that RunCommand then acts on.
 */
#include "plugins/tvwall/view/CWallPlayList.h"

#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "controls/ZMenuEx.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/tvwall/dialogs/CKeyIDCfgDlg.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/WallTexts.h"
#include "plugins/tvwall/view/CScreenPanel.h"
#include "plugins/tvwall/view/CTreeCtrlEx.h"
#include "plugins/tvwall/view/WallCommands.h"
#include "plugins/tvwall/view/WallMenus.h"

namespace {
constexpr int kTourTreeId = 3652;
constexpr int kGroupTreeId = 6987;
}  // namespace

CWallPlayList::CWallPlayList(WallPlayKind kind, IWallView& view, QWidget* parent)
    : QWidget(parent),
      m_kind(kind),
      m_view(view),
      m_tree(new CTreeCtrlEx(kind == WallPlayKind::Tours ? kTourTreeId : kGroupTreeId, this)) {
    m_tree->AddImages("realtime\\cu_wall_tree_tour.jpg", "realtime\\cu_wall_tree_tour.jpg");
    m_tree->setAccessibleName(
        QString::fromStdString(view.Text("TVWall", kind == WallPlayKind::Tours ? "tour_list" : "group_list")));
}

void CWallPlayList::resizeEvent(QResizeEvent*) { m_tree->setGeometry(rect()); }

// Returns false and leaves the caption as it was when the client's tree has no root yet.
bool CWallPlayList::RootCaption(std::string& caption) {
    CWallConfig& config = m_view.Config();
    if (m_kind == WallPlayKind::Tours) {
        const TourTree::Node* root = config.Tours().Root();
        if (root) caption = TextFromField(root->record.name, sizeof root->record.name);
        return root != nullptr;
    }
    const GroupTree::Node* root = config.Groups().Root();
    if (root) caption = TextFromField(root->record.name, sizeof root->record.name);
    return root != nullptr;
}

// A wallId of -1 keeps the wall followed so far. A new one is remembered even when there is no
// root, so a later draw filters by it.
bool CWallPlayList::FollowRoot(int wallId, std::string& caption) {
    if (wallId != -1) m_wallId = wallId;
    if (RootCaption(caption)) return true;
    // A load still under way would otherwise make a fresh root when it ends and bring the emptied
    // list back.
    m_list.Drop();
    m_tree->DeleteAllItems();
    return false;
}

// Gives copies, so callers may hold them while the tree changes. Tours carry -1 as their wall,
// since only groups are filtered by it.
std::vector<CWallPlayList::Entry> CWallPlayList::StoredEntries() {
    std::vector<Entry> entries;
    CWallConfig& config = m_view.Config();
    if (m_kind == WallPlayKind::Tours) {
        std::vector<TourTree::Node*> tours;
        TourTree::CollectChildren(config.Tours().Root(), tours);
        for (const TourTree::Node* tour : tours)
            entries.push_back({tour->record.id, -1, tour->record.tourNum,
                               TextFromField(tour->record.name, sizeof tour->record.name)});
        return entries;
    }
    std::vector<GroupTree::Node*> groups;
    GroupTree::CollectChildren(config.Groups().Root(), groups);
    for (const GroupTree::Node* group : groups)
        entries.push_back({group->record.id, group->record.twId, group->record.groupNum,
                           TextFromField(group->record.name, sizeof group->record.name)});
    return entries;
}

// Changes only the record in the client's tree and redraws nothing; an id no longer there is
// passed over.
void CWallPlayList::StoreKeyNum(int id, int keyNum) {
    CWallConfig& config = m_view.Config();
    if (m_kind == WallPlayKind::Tours) {
        if (TourTree::Node* tour = config.Tours().Find(id)) tour->record.tourNum = keyNum;
    } else if (GroupTree::Node* group = config.Groups().Find(id)) {
        group->record.groupNum = keyNum;
    }
}

void CWallPlayList::Reload(int wallId) {
    std::string caption;
    if (!FollowRoot(wallId, caption)) return;
    // A fresh list, on a worker: many tours or groups take many answers, and input goes on meanwhile.
    m_tree->ShowLoading(caption, m_view.Text("TVWall", "wall_loading"));
    // The items are gone while the list loads, so RunCommand must not act on an id from the old
    // list.
    m_selected = -1;
    // Runs once the new records are in the client's tree. The caption is held as a copy because
    // the load replaces the root it was read from. The wall is not captured: Show filters by
    // m_wallId as it is then, so a wall chosen during the load is respected.
    auto shown = [this, caption] {
        m_loaded = true;
        Show(caption);
    };
    CWallConfig& config = m_view.Config();
    if (m_kind == WallPlayKind::Tours) {
        // The read uses the worker's own client; config.Tours() is filled afterwards on the
        // user-interface thread, where the rest of this class reads it.
        m_list.Reload(
            "wall-tours", config, config.Tours(), caption,
            [](CWallConfig& lists, CNullWallSink&) { return lists.ReadTours(); }, shown);
    } else {
        m_list.Reload(
            "wall-groups", config, config.Groups(), caption,
            [](CWallConfig& lists, CNullWallSink&) { return lists.ReadGroups(); }, shown);
    }
}

void CWallPlayList::ShowStored(int wallId) {
    std::string caption;
    if (!FollowRoot(wallId, caption)) return;
    Show(caption);
}

// Only groups belong to a wall, so a tour list stays as it is. The groups of all walls are already
// stored, and changing the wall filters them again without a request. A load under way goes on and
// redraws the list when it ends.
void CWallPlayList::FollowWall(int wallId) {
    if (m_kind != WallPlayKind::Groups || wallId == m_wallId) return;
    m_wallId = wallId;
    ShowStored();
}

// Rebuilds all items and selects the first one shown, whatever was selected before. With groups of
// walls 3, 5 and 3 and m_wallId 3, the first and third are inserted and the first is selected;
// with none for the wall, m_selected stays -1.
void CWallPlayList::Show(const std::string& caption) {
    m_tree->DeleteAllItems();
    QTreeWidgetItem* top = m_tree->InsertRoot(caption, 0);
    const bool numbers = m_view.ShowsKeyNumbers();
    m_selected = -1;
    bool any = false;
    for (const Entry& entry : StoredEntries()) {
        if (m_kind == WallPlayKind::Groups && entry.wallId != m_wallId) continue;
        m_tree->InsertChild(KeyedItemText(numbers, entry.keyNum, entry.name), entry.id, top);
        if (!any) m_selected = entry.id;
        any = true;
    }
    if (!any) m_tree->SetNoChildren(top);
    if (top) top->setExpanded(true);
}

// Returns 0 also when nothing was sent: with no item selected, or for a command of the other kind.
// A nonzero result is shown to the user here, so callers need not report it again.
int CWallPlayList::RunCommand(unsigned command) {
    if (m_selected <= 0) return 0;
    CWallConfig& config = m_view.Config();
    int result = 0;
    if (command == kCmdStartGroup && m_kind == WallPlayKind::Groups) result = config.SendGroupPlay(m_selected);
    if (command == kCmdStopGroup && m_kind == WallPlayKind::Groups) result = config.SendGroupStop(m_selected);
    if (command == kCmdStopTour && m_kind == WallPlayKind::Tours) result = config.SendTourStop(m_selected);
    // The id goes by value: SetKeyId redraws the list, which resets m_selected.
    if (command == kCmdSetKeyId) SetKeyId(m_selected);
    if (result != 0) m_view.ShowRequestFailure(result);
    return result;
}

LRESULT CWallPlayList::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
    // lParam carries the address of the tree's notice. Right clicks are dealt with here for both
    // kinds; other codes count only for tours, and only while the screen panel is not hidden.
    if (msg != WM_TREEEX_NOTIFY || !lParam) return 0;
    const auto& notice = *reinterpret_cast<const TreeExNotify*>(lParam);
    CScreenPanel& panel = m_view.ScreenPanel();
    if (notice.code == kTreeExRightClick) {
        m_selected = notice.itemData;
        if (m_selected <= 0) return 0;  // the root has no menu
        CWatchedWindow<ZMenuEx> menu(this);
        FillWallMenu(*menu, m_kind == WallPlayKind::Tours ? TourMenuEntries(!panel.isHidden()) : GroupMenuEntries(),
                     m_view);
        const int chosen =
            menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, notice.x, notice.y, WindowHandle(this));
        if (chosen > 0) RunCommand(static_cast<unsigned>(chosen));
        return 0;
    }
    // A tour dragged onto a cell of the shown screen plays there; the cell
    // names it as the CMS's notice will, without its keyboard number.
    if (m_kind != WallPlayKind::Tours || panel.isHidden()) return 0;
    // Stays empty when the dragged item's id matches no stored tour.
    std::string name;
    for (const Entry& entry : StoredEntries())
        if (entry.id == notice.itemData) name = entry.name;
    return panel.OnTourNotify(notice, name);
}

// Looks the entry up first, as the dialog starts from its present number; an unknown id opens no
// dialog.
void CWallPlayList::SetKeyId(int id) {
    int keyNum = 0;
    bool found = false;
    for (const Entry& entry : StoredEntries())
        if (entry.id == id) {
            keyNum = entry.keyNum;
            found = true;
        }
    if (!found) return;
    const KeyIdKind kind = m_kind == WallPlayKind::Tours ? KeyIdKind::Tour : KeyIdKind::Group;
    CWatchedWindow<CKeyIDCfgDlg> dialog(kind, id, 0, keyNum, m_view, this);
    if (dialog->DoModal() != IDOK) return;
    // Found again by id: the dialog's wait keeps no record pointer.
    StoreKeyNum(id, dialog->GetKeyId());
    // The item text may contain the number, so the list is drawn again from the stored records,
    // without a new load. This also moves the selection back to the first item.
    ShowStored();
}
