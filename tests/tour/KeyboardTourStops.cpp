// The TV wall's matrix keyboard windows: the serial-port dialog and the
// camera key numbers from the bottom bar's buttons, and the key-number
// dialog from a wall screen's menu. Controls are found by their ids, so both languages take one path.
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

constexpr int kKeyNumbersButton = 4502, kSerialButton = 4503, kSerialExit = 10019;
constexpr int kSerialPort = 10013, kSerialOpen = 10018, kAddKeyNumbers = 10006;
// A port path as long as an operator's device path may be: its failure text at its longest.
constexpr const char* kMissingPort = "/dev/serial/by-id/usb-Matrix_Keyboard_Controller_0123456789ABCDEF-if00-port0";
constexpr unsigned kSetKeyIdCommand = 32799;

QWidget* WallScreen(const char* name) {
    QWidget* wall = WallView();
    if (!wall) return nullptr;
    for (QWidget* each : wall->findChildren<QWidget*>())
        if (each->accessibleName() == QString::fromUtf8(name) && each->isVisible()) return each;
    return nullptr;
}

void OpenSerialDialog() {
    QWidget* view = WallView();
    QWidget* button = view ? Item(view, kSerialButton) : nullptr;
    DispatchUntil([button] { return button && button->isVisible(); });
    Click(button);
}

// A port that does not exist, opened: the dialog says why.
void OpenMissingPort(QWidget* dialog) {
    auto* port = qobject_cast<QComboBox*>(Item(dialog, kSerialPort));
    if (!port || !port->lineEdit()) return;
    port->lineEdit()->setText(QString::fromLatin1(kMissingPort));
    Click(Item(dialog, kSerialOpen));
}

// The gate encoder chosen in the dialog's device tree and added: its cameras get numbers.
void AddGateEncoder(QWidget* dialog) {
    QPoint at;
    QWidget* viewport = OpenTreePath(dialog, kGateEncoder, &at);
    if (!viewport) return;
    ClickAt(viewport, at);
    Click(Item(dialog, kAddKeyNumbers));
}

}  // namespace

void AddKeyboardStops(std::vector<TourStop>& stops, std::function<QWidget*()>) {
    const auto exitSerial = [](QWidget* dialog) { Click(Item(dialog, kSerialExit)); };
    stops.push_back({"TV wall, matrix keyboard serial port", OpenSerialDialog, nullptr, nullptr, exitSerial});
    stops.push_back(
        {"TV wall, serial port that does not open", OpenSerialDialog, nullptr, OpenMissingPort, exitSerial});
    stops.push_back({"TV wall, camera key numbers",
                     [] {
                         QWidget* view = WallView();
                         Click(view ? Item(view, kKeyNumbersButton) : nullptr);
                     },
                     nullptr, AddGateEncoder, nullptr});
    stops.push_back({"TV wall, key number of a screen",
                     [] {
                         DispatchUntil([] { return WallScreen("Monitor 1") != nullptr; });
                         ChooseInNextMenu(kSetKeyIdCommand);
                         if (QWidget* screen = WallScreen("Monitor 1")) RightClick(screen, QPoint(20, 20));
                     },
                     nullptr, nullptr, nullptr});
}
