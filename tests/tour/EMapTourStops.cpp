// The e-map tab's windows: the tab with its tree and a map opened from it,
// a camera's video pop-up with its menu and detail dialog, the alarm linkage
// list over the map, and the local settings sheet with its linkage page.
// Controls are found by their ids and the tree by the names the simulator
// gives its areas and maps.
#include <QWidget>

#include "client/models/TableCatalog.h"
#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

constexpr int kConfigButton = 6201, kWholeAreaButton = 6205, kLinkageList = 6202;

QWidget* EMapView() { return Named("ZevoEMap"); }

void OpenCarParkMap() {
    QPoint centre;
    QWidget* viewport =
        OpenTreePath(EMapView(), {"Simulated domain", "Root area", "Car park", "Car park map"}, &centre);
    if (viewport) ClickAt(viewport, centre);
}

// A double-click on the map's first camera (Entrance, at the picture's top left
// at zoom 1): its live pop-up opens.
void OpenEntrancePopup() {
    if (QWidget* layer = ChildOfClass(EMapView(), "CEMapLayer")) DoubleClick(layer, QPoint(246, 207));
}

// The tab's button, pressed again once when the tab did not come forward: on
// a busy machine the press can land while the wall still waits for its last
// answer, and the tour's press is not queued behind that wait as a user's is.
void ShowEMapTab(const std::function<QWidget*()>& frame) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Click(Item(frame(), kTableEMap));
        if (DispatchUntil([] { return EMapView() && EMapView()->isVisible(); }, 15)) return;
    }
}

void PressInView(int id) {
    if (QWidget* view = EMapView()) Click(Item(view, id));
}

}  // namespace

void AddEMapStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame) {
    stops.push_back({"Main frame, e-map", [frame] { ShowEMapTab(frame); }, frame,
                     [](QWidget*) {
                         OpenTreePath(EMapView(), {"Simulated domain", "Root area"}, nullptr);
                     },
                     LeaveOpen});
    // The picture loads in the background: the map's cameras take their
    // places (and answer a double-click) once it has come.
    stops.push_back({"E-map, a map open", OpenCarParkMap, frame,
                     [](QWidget*) {
                         DispatchUntil([] {
                             QWidget* layer = ChildOfClass(EMapView(), "CEMapLayer");
                             return layer && layer->accessibleDescription().isEmpty();
                         });
                     },
                     LeaveOpen});
    AddEMapDialogStops(stops, OpenEntrancePopup);
    stops.push_back({"E-map, linkage list over the map", [] { PressInView(kWholeAreaButton); }, frame,
                     [](QWidget*) {
                         DispatchUntil([] {
                             QWidget* list = EMapView() ? Item(EMapView(), kLinkageList) : nullptr;
                             return list && list->isVisible();
                         });
                     },
                     LeaveOpen});
    AddSheet(stops, "E-map local settings", 1, [] { PressInView(kConfigButton); });
}
