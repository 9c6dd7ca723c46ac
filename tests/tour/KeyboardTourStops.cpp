// The TV wall's matrix keyboard windows: the serial-port dialog and the
// camera key numbers from the bottom bar's buttons, and the key-number
// dialog from a wall screen's menu. Controls are found by their ids, so both languages take one path.
#include <QWidget>

#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

constexpr int kKeyNumbersButton = 4502, kSerialButton = 4503, kSerialExit = 10019;
constexpr unsigned kSetKeyIdCommand = 32799;

QWidget* WallView() { return Named("ZevoTVWall"); }

QWidget* WallScreen(const char* name) {
    QWidget* wall = WallView();
    if (!wall) return nullptr;
    for (QWidget* each : wall->findChildren<QWidget*>())
        if (each->accessibleName() == QString::fromUtf8(name) && each->isVisible()) return each;
    return nullptr;
}

}  // namespace

void AddKeyboardStops(std::vector<TourStop>& stops, std::function<QWidget*()>) {
    stops.push_back({"TV wall, matrix keyboard serial port",
                     [] {
                         QWidget* view = WallView();
                         QWidget* button = view ? Item(view, kSerialButton) : nullptr;
                         WaitFor([button] { return button && button->isVisible(); });
                         Click(button);
                     },
                     nullptr, nullptr, [](QWidget* dialog) { Click(Item(dialog, kSerialExit)); }});
    stops.push_back({"TV wall, camera key numbers",
                     [] {
                         QWidget* view = WallView();
                         Click(view ? Item(view, kKeyNumbersButton) : nullptr);
                     },
                     nullptr, nullptr, nullptr});
    stops.push_back({"TV wall, key number of a screen",
                     [] {
                         WaitFor([] { return WallScreen("Monitor 1") != nullptr; });
                         ChooseInNextMenu(kSetKeyIdCommand);
                         if (QWidget* screen = WallScreen("Monitor 1")) RightClick(screen, QPoint(20, 20));
                     },
                     nullptr, nullptr, nullptr});
}
