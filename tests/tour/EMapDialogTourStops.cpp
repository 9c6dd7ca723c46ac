// The map's video pop-up, its caption menu and the play detail dialog. The
// pop-up opens from the map tab (a double-click on a camera element), so the
// map tab's stops add these with what opens it.
#include <QWidget>

#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

constexpr int kPopupClose = 3300, kMenuDetail = 122, kDetailOk = 33210;
const QPoint kOnTitle(40, 10);

QWidget* Popup() { return WindowOfClass("CPlayVideoDlg"); }

}  // namespace

void AddEMapDialogStops(std::vector<TourStop>& stops, std::function<void()> openPopup) {
    stops.push_back({"Map video pop-up", std::move(openPopup), OfClass("CPlayVideoDlg"), nullptr, LeaveOpen});
    stops.push_back(
        {"Caption menu of a map video pop-up", [] { RightClick(Popup(), kOnTitle); }, OpenMenu, nullptr, nullptr});
    stops.push_back({"Map play details",
                     [] {
                         ChooseInNextMenu(kMenuDetail);
                         RightClick(Popup(), kOnTitle);
                     },
                     OfClass("CPlayDetailDlg"), nullptr,
                     [](QWidget* detail) {
                         Click(Item(detail, kDetailOk));
                         if (QWidget* popup = Popup()) Click(Item(popup, kPopupClose));
                     }});
}
