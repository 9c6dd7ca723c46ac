// The recorded-video tab's windows: the search panel with its device tree
// window, the settings sheet (download settings), a play cell's menu and the
// message boxes the tab shows. Its local-player button starts the player
// program (its window has a stop of its own, PlayerTourStops.cpp).
#include "plugins/hisvideo/dialogs/CVideoDevDlg.h"
#include "plugins/hisvideo/view/CHisView.h"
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

}  // namespace

void AddRecordedVideoStops(std::vector<TourStop>& stops, std::function<QWidget*()>) {
    stops.push_back({"Device tree window", PressInSearchPanel(IDC_SEARCH_SELECT),
                     [] { return Named("HisDeviceTreePopup"); }, nullptr, nullptr});
    stops.push_back(
        {"Search without a channel (message)", PressInSearchPanel(IDC_SEARCH_QUERY), nullptr, nullptr, nullptr});
    AddSheet(stops, "Recorded video settings", 1, PressButton(kLocalSettingsButton));
    stops.push_back({"Menu of a playback cell",
                     [] { RightClickOn(Item(PlaybackView(), kHisPlayWndControlId), QPoint(40, 40)); }, OpenMenu,
                     nullptr, nullptr});
}
