/*
 * Lists the tours, handles their menu and hands the other tree notices to the screen panel.
 * Refresh shows the stored tours or reads them anew first; both ways end in ShowTours, which
 * rebuilds the tree and chooses the first tour. WindowProc answers right clicks itself and returns
 * the panel's answer for the rest, and that answer decides whether a drag may start.
 */
#include "plugins/tvwall/view/CVideoTourPlay.h"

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
#include "plugins/tvwall/view/CScreenPanel.h"
#include "plugins/tvwall/view/CTreeCtrlEx.h"
#include "plugins/tvwall/view/WallCommands.h"
#include "plugins/tvwall/view/WallMenus.h"

namespace {
constexpr int kTourTreeId = 3652;
}

CVideoTourPlay::CVideoTourPlay(IWallView& view, QWidget* parent)
    : QWidget(parent), m_view(view), m_tree(new CTreeCtrlEx(kTourTreeId, this)) {
    m_tree->AddImages("realtime\\cu_wall_tree_tour.jpg", "realtime\\cu_wall_tree_tour.jpg");
    m_tree->setAccessibleName(QString::fromStdString(view.Text("TVWall", "tour_list")));
}

void CVideoTourPlay::resizeEvent(QResizeEvent*) { m_tree->setGeometry(rect()); }

void CVideoTourPlay::Refresh(bool useStored) {
    TourTree::Node* root = m_view.Config().Tours().Root();
    if (!root) {
        // A load still under way is dropped too, so it cannot fill the list after it was emptied.
        m_list.Drop();
        m_tree->DeleteAllItems();
        return;
    }
    const std::string caption = TextFromField(root->record.name, sizeof root->record.name);
    if (useStored) {
        ShowTours(caption);
        return;
    }
    // A fresh list, on a worker: many tours take many answers, and input goes on meanwhile.
    m_tree->ShowLoading(caption, m_view.Text("TVWall", "wall_loading"));
    // The rows are gone, so the old choice goes with them; ShowTours picks a new one when the load
    // ends.
    m_selected = -1;
    m_list.Reload(
        "wall-tours", m_view.Config(), m_view.Config().Tours(), caption,
        [](CWallConfig& lists, CNullWallSink&) { return lists.ReadTours(); },
        [this, caption] {
            m_loaded = true;
            ShowTours(caption);
        });
}

void CVideoTourPlay::ShowTours(const std::string& caption) {
    m_tree->DeleteAllItems();
    QTreeWidgetItem* top = m_tree->InsertRoot(caption, 0);
    std::vector<TourTree::Node*> tours;
    TourTree::CollectChildren(m_view.Config().Tours().Root(), tours);
    m_selected = -1;
    for (TourTree::Node* tour : tours) {
        const std::string name = TextFromField(tour->record.name, sizeof tour->record.name);
        m_tree->InsertChild(KeyedItemText(m_showNumbers, tour->record.tourNum, name), tour->record.id, top);
        // Only the first tour is taken: -1 means none chosen yet, so with ids 12, 15 and 18 the
        // choice stays 12.
        if (m_selected == -1) m_selected = tour->record.id;
    }
    if (tours.empty()) m_tree->SetNoChildren(top);
    // An empty caption gives no root; InsertChild and SetNoChildren accept that null, so the tree
    // just stays empty.
    if (top) top->setExpanded(true);
}

LRESULT CVideoTourPlay::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_TREEEX_NOTIFY || !lParam) return 0;
    const auto& notice = *reinterpret_cast<const TreeExNotify*>(lParam);
    CScreenPanel& panel = m_view.ScreenPanel();
    if (notice.code == kTreeExRightClick) {
        m_selected = notice.itemData;
        // The root has data 0 and the loading line -2, so neither opens a menu, but a right click
        // there still replaces the earlier choice.
        if (m_selected <= 0) return 0;
        CWatchedWindow<ZMenuEx> menu(this);
        FillWallMenu(*menu, TourMenuEntries(!panel.isHidden()), m_view);
        const int chosen =
            menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, notice.x, notice.y, WindowHandle(this));
        // Closing the menu without a choice gives 0, which matches neither command.
        if (chosen == static_cast<int>(kCmdStopTour) && m_selected != 0) m_view.Config().SendTourStop(m_selected);
        if (chosen == static_cast<int>(kCmdSetKeyId)) SetKeyId(m_selected);
        return 0;
    }
    // The 0 also refuses a drag: without a visible panel there is no cell to drop a tour on.
    if (panel.isHidden()) return 0;
    // The notice carries only the item's data, so the text is looked up here, as the list shows
    // it. It is empty when no item has that data.
    QTreeWidgetItem* item = m_tree->FindItemByData(notice.itemData);
    const std::string text = item ? item->text(0).toStdString() : std::string();
    return panel.OnTourNotify(notice, text);
}

void CVideoTourPlay::SetKeyId(int tourId) {
    TourTree::Node* tour = m_view.Config().Tours().Find(tourId);
    if (!tour) return;
    CWatchedWindow<CKeyIDCfgDlg> dialog(KeyIdKind::Tour, tourId, 0, tour->record.tourNum, m_view, this);
    if (dialog->DoModal() != IDOK) return;
    tour->record.tourNum = dialog->GetKeyId();
    // Rebuilds from the stored tours, where the new number has just been written. The choice goes
    // back to the first tour.
    Refresh(true);
}
