/*
 * Lists the groups of one wall and carries out the menu's commands on them. Refresh either
 * rebuilds from the groups the config already holds or reads them anew first; both ways end in
 * ShowGroups, which keeps only the groups of m_wallId. The list, the menu and RunCommand share
 * m_selected, where 0 or less means that no group is chosen.
 */
#include "plugins/tvwall/view/CVideoGroupPlay.h"

#include <string>
#include <vector>

#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "controls/ZMenuEx.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/tvwall/dialogs/CKeyIDCfgDlg.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/WallTexts.h"
#include "plugins/tvwall/view/CTreeCtrlEx.h"
#include "plugins/tvwall/view/WallCommands.h"
#include "plugins/tvwall/view/WallMenus.h"

namespace {
constexpr int kGroupTreeId = 6987;
}

CVideoGroupPlay::CVideoGroupPlay(IWallView& view, QWidget* parent)
    : QWidget(parent), m_view(view), m_tree(new CTreeCtrlEx(kGroupTreeId, this)) {
    m_tree->AddImages("realtime\\cu_wall_tree_tour.jpg", "realtime\\cu_wall_tree_tour.jpg");
    m_tree->setAccessibleName(QString::fromStdString(view.Text("TVWall", "group_list")));
}

void CVideoGroupPlay::resizeEvent(QResizeEvent*) { m_tree->setGeometry(rect()); }

void CVideoGroupPlay::Refresh(bool force, int wallId, bool reload) {
    // Unforced calls for the wall already shown do nothing: with wall 5 shown, (false, 5, false)
    // returns and (false, 7, false) goes on. A forced call with -1 keeps the present wall.
    if (!force) {
        if (!reload && wallId == m_wallId) return;
        m_wallId = wallId;
    } else if (wallId != -1) {
        m_wallId = wallId;
    }
    GroupTree::Node* root = m_view.Config().Groups().Root();
    // The wall number is already stored by now, so it is remembered even when there is no root to
    // show.
    if (!root) {
        m_list.Drop();
        m_tree->DeleteAllItems();
        return;
    }
    const std::string caption = TextFromField(root->record.name, sizeof root->record.name);
    // `force` wins over `reload`: with both set, the stored groups are shown and marked as loaded,
    // and nothing is fetched.
    if (!reload || force) {
        ShowGroups(caption);
        if (reload) m_loaded = true;
        return;
    }
    // A fresh list, on a worker: many groups take many answers, and input goes on meanwhile.
    m_tree->ShowLoading(caption, m_view.Text("TVWall", "wall_loading"));
    // While the loading line stands no group is chosen, so RunCommand does nothing.
    m_selected = -1;
    m_list.Reload(
        "wall-groups", m_view.Config(), m_view.Config().Groups(), caption,
        [](CWallConfig& lists, CNullWallSink&) { return lists.ReadGroups(); },
        [this, caption] {
            m_loaded = true;
            // ShowGroups reads m_wallId when the load ends, so a wall chosen meanwhile is the one
            // shown.
            ShowGroups(caption);
        });
}

void CVideoGroupPlay::ShowGroups(const std::string& caption) {
    m_tree->DeleteAllItems();
    QTreeWidgetItem* top = m_tree->InsertRoot(caption, 0);
    std::vector<GroupTree::Node*> groups;
    GroupTree::CollectChildren(m_view.Config().Groups().Root(), groups);
    m_selected = -1;
    bool any = false;
    for (GroupTree::Node* group : groups) {
        if (group->record.twId != m_wallId) continue;
        const std::string name = TextFromField(group->record.name, sizeof group->record.name);
        m_tree->InsertChild(KeyedItemText(m_showNumbers, group->record.groupNum, name), group->record.id, top);
        if (!any) m_selected = group->record.id;
        any = true;
    }
    // Goes by the groups of this wall, not by the whole list, which may hold only groups of other
    // walls.
    if (!any) m_tree->SetNoChildren(top);
    if (top) top->setExpanded(true);
}

int CVideoGroupPlay::RunCommand(unsigned command) {
    if (m_selected <= 0) return 0;
    int result = 0;
    if (command == kCmdStartGroup) result = m_view.Config().SendGroupPlay(m_selected);
    if (command == kCmdStopGroup) result = m_view.Config().SendGroupStop(m_selected);
    if (command == kCmdSetKeyId) SetKeyId(m_selected);
    // Only start and stop can set a result; any value but 0 is shown as a failure.
    if (result != 0) m_view.ShowRequestFailure(result);
    return result;
}

LRESULT CVideoGroupPlay::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_TREEEX_NOTIFY || !lParam) return 0;
    const auto& notice = *reinterpret_cast<const TreeExNotify*>(lParam);
    if (notice.code != kTreeExRightClick) return 0;
    m_selected = notice.itemData;
    // This also turns away the loading line, whose data is -2.
    if (m_selected <= 0) return 0;  // the root has no menu
    CWatchedWindow<ZMenuEx> menu(this);
    FillWallMenu(*menu, GroupMenuEntries(), m_view);
    const int chosen = menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, notice.x, notice.y, WindowHandle(this));
    if (chosen > 0) RunCommand(static_cast<unsigned>(chosen));
    return 0;
}

void CVideoGroupPlay::SetKeyId(int groupId) {
    GroupTree::Node* group = m_view.Config().Groups().Find(groupId);
    if (!group) return;
    CWatchedWindow<CKeyIDCfgDlg> dialog(KeyIdKind::Group, groupId, 0, group->record.groupNum, m_view, this);
    if (dialog->DoModal() != IDOK) return;
    group->record.groupNum = dialog->GetKeyId();
    // Forced because the wall is unchanged: an unforced call would return at once and leave the
    // old number in the list.
    Refresh(true, m_wallId, false);
}
