// The recorded-video tab's windows: the search panel with its device tree
// window, the settings sheet (download settings), a play cell's menu, the
// message boxes the tab shows, the record list of a search and the zoom window
// of a playing record. Its local-player button starts the player program (its
// window has a stop of its own, PlayerTourStops.cpp).
#include <QTreeWidget>

#include "plugins/hisvideo/dialogs/CHisLogDlg.h"
#include "plugins/hisvideo/dialogs/CVideoDevDlg.h"
#include "plugins/hisvideo/view/CHisView.h"
#include "plugins/hisvideo/view/HisContextMenu.h"
#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

QWidget* PlaybackView() { return Named("ZevoHisVideo"); }
QWidget* SearchPanel() { return Named("HisSearchPanel"); }

std::function<void()> PressButton(int id) {
    return [id] { Click(Item(PlaybackView(), id)); };
}

std::function<void()> PressInSearchPanel(int id) {
    return [id] { Click(Item(SearchPanel(), id)); };
}

QWidget* RecordList() { return Named("HisRecordListPanel"); }
QTreeWidget* ListOf(int id) { return qobject_cast<QTreeWidget*>(Item(RecordList(), id)); }

// The gate camera chosen in the device tree window, then the search: the record
// list shows what the storage server keeps.
void SearchGateCamera() {
    Click(Item(SearchPanel(), IDC_SEARCH_SELECT));
    QWidget* treeWindow = Named("HisDeviceTreePopup");
    const std::vector<std::string> gateCamera = {"Simulated domain", "Root area", "North gate", "Gate encoder",
                                                 "Gate camera"};
    QPoint at;
    QWidget* viewport = treeWindow ? OpenTreePath(treeWindow, gateCamera, &at) : nullptr;
    auto* tree = viewport ? qobject_cast<QTreeWidget*>(viewport->parentWidget()) : nullptr;
    if (!tree || !tree->currentItem()) return;
    // The channel is chosen by the operator's click, which must change the selection.
    tree->setCurrentItem(tree->currentItem()->parent());
    ClickAt(viewport, at);
    treeWindow->close();
    Click(Item(SearchPanel(), IDC_SEARCH_QUERY));
}

// The first record plays in the selected cell, as after a double click on its row.
void PlayFirstRecord() {
    QTreeWidget* records = ListOf(kRecordListId);
    if (!records || records->topLevelItemCount() == 0) return;
    DoubleClick(records->viewport(), records->visualItemRect(records->topLevelItem(0)).center());
}

// The play list names the cell the record plays in.
void RecordPlays(QWidget*) {
    DispatchUntil([] {
        QTreeWidget* plays = ListOf(kPlayListId);
        return plays && plays->topLevelItemCount() > 0;
    });
}

std::function<void()> FromPlaybackCellMenu(unsigned command) {
    return [command] {
        ChooseInNextMenu(command);
        RightClickOn(Item(PlaybackView(), kHisPlayWndControlId), QPoint(40, 40));
    };
}

}  // namespace

void AddRecordedVideoStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame) {
    stops.push_back({"Device tree window", PressInSearchPanel(IDC_SEARCH_SELECT),
                     [] { return Named("HisDeviceTreePopup"); }, nullptr, nullptr});
    stops.push_back(
        {"Search without a channel (message)", PressInSearchPanel(IDC_SEARCH_QUERY), nullptr, nullptr, nullptr});
    AddSheet(stops, "Recorded video settings", 1, PressButton(kLocalSettingsButton));
    stops.push_back({"Menu of a playback cell",
                     [] { RightClickOn(Item(PlaybackView(), kHisPlayWndControlId), QPoint(40, 40)); }, OpenMenu,
                     nullptr, nullptr});
    stops.push_back({"Playback record list", SearchGateCamera, RecordList, nullptr, LeaveOpen});
    stops.push_back({"Playback, a record playing", PlayFirstRecord, frame, RecordPlays, LeaveOpen});
    stops.push_back({"Playback zoom", FromPlaybackCellMenu(kCmdZoom), OfClass("CVideoZoomDlg"), nullptr, nullptr});
}
