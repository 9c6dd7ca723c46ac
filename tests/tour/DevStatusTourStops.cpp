// The device-status tab's windows: the tab with its region tree, the menu of
// an area and the region information dialog it opens.
#include <QWidget>

#include "client/models/TableCatalog.h"
#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

constexpr unsigned kRegionInfoCommand = 6323;

QWidget* DevStatusView() { return Named("ZevoDevStatus"); }

// Both stops below use this. OpenTreePath returns the viewport and fills in the point to click;
// with no viewport nothing is clicked, so no menu opens.
void RightClickRootArea() {
    QPoint centre;
    QWidget* viewport = OpenTreePath(DevStatusView(), {"Simulated domain", "Root area"}, &centre);
    if (viewport) RightClick(viewport, centre);
}

}  // namespace

void AddDevStatusStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame) {
    // The getter is captured by value because the stop outlives this call. The tab stays open
    // since the next two stops click in its tree.
    stops.push_back({"Main frame, device status", [frame] { Click(Item(frame(), kTableDeviceStatus)); }, frame,
                     [](QWidget*) {
                         OpenTreePath(DevStatusView(), {"Simulated domain", "Root area"}, nullptr);
                     },
                     LeaveOpen});
    stops.push_back({"Menu of a region", RightClickRootArea, OpenMenu, nullptr, nullptr});
    stops.push_back({"Region information",
                     [] {
                         // The choice comes before the click because it applies to the next menu
                         // to open.
                         ChooseInNextMenu(kRegionInfoCommand);
                         RightClickRootArea();
                     },
                     OfClass("CRegionUnitsInfoDlg"), nullptr, [](QWidget* dialog) { dialog->close(); }});
}
