// The TV-wall tab's windows: the wall with its screens, a screen's menu, the
// tour and group lists, a screen entered (its cells and the split-mode bar),
// a cell's menu, the camera page and the messages of a change the wall
// refuses or never answers. Controls are found by their ids (the
// screens by the names the CMS gives them), so both languages take one path.
#include <QTreeWidget>
#include <QWidget>
#include <initializer_list>

#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

// Ids below the tab: display pane, configuration pane and what they hold.
constexpr int kDisplayPane = 6200, kConfigPane = 6201, kBackToWall = 4500;
constexpr int kScreenPanel = 6352, kWallPane = 6103, kCameraPage = 6113, kWallsTab = 6101, kCamerasTab = 6102;
constexpr int kWallsButton = 6201, kToursButton = 6202, kGroupsButton = 6203, kTourList = 4532, kGroupList = 4539;
constexpr int kGroupTree = 6987, kModeBar = 6202, kFirstModeButton = 3321;
constexpr unsigned kStartGroupCommand = 32783;

// The control at the end of a path of ids from the tab.
QWidget* ById(std::initializer_list<int> path) {
    QWidget* at = WallView();
    for (int id : path) at = at ? Item(at, id) : nullptr;
    return at;
}

QWidget* Screen(const char* name) {
    QWidget* wall = WallView();
    if (!wall) return nullptr;
    for (QWidget* each : wall->findChildren<QWidget*>())
        if (each->accessibleName() == QString::fromUtf8(name) && each->isVisible()) return each;
    return nullptr;
}

std::function<void()> Press(std::initializer_list<int> path) {
    const std::vector<int> ids(path);
    return [ids] {
        QWidget* at = WallView();
        for (int id : ids) at = at ? Item(at, id) : nullptr;
        Click(at);
    };
}

std::function<void(QWidget*)> WaitUntilShown(std::initializer_list<int> path) {
    const std::vector<int> ids(path);
    return [ids](QWidget*) {
        DispatchUntil([ids] {
            QWidget* at = WallView();
            for (int id : ids) at = at ? Item(at, id) : nullptr;
            return at && at->isVisible();
        });
    };
}

// A right click on the first group of the group list, choosing "start_group":
// the CMS plays the group on the first cell of the wall's first screen.
void StartFirstGroup() {
    auto* tree = qobject_cast<QTreeWidget*>(ById({kConfigPane, kWallPane, kGroupList, kGroupTree}));
    QTreeWidgetItem* root = tree ? tree->topLevelItem(0) : nullptr;
    QTreeWidgetItem* group = root && root->childCount() > 0 ? root->child(0) : nullptr;
    if (!group) return;
    ChooseInNextMenu(kStartGroupCommand);
    RightClick(tree->viewport(), tree->visualItemRect(group).center());
}

// The mode bar's button of that division mode (6: 25 cells, 7: 36 cells).
std::function<void()> DivisionMode(int mode) { return Press({kModeBar, kFirstModeButton + mode - 1}); }

// The simulator's screens whose decoder refuses every command (with code 319,
// whose reason is the longest text of both languages) and whose decoder never
// answers (window_tour.sh starts it so).
constexpr const char* kRefusingScreen = "Monitor 8";
constexpr const char* kSilentScreen = "Monitor 7";

// Back on the wall, the screen entered and its layout changed to one cell: the message says why not.
std::function<void()> ChangeDivisionOn(const char* screenName) {
    return [screenName] {
        QWidget* back = ById({kBackToWall});
        if (back && back->isVisible()) Click(back);
        DispatchUntil([screenName] { return Screen(screenName) != nullptr; });
        if (QWidget* screen = Screen(screenName)) DoubleClick(screen, QPoint(20, 20));
        DispatchUntil([] {
            QWidget* bar = ById({kModeBar});
            return bar && bar->isVisible();
        });
        DivisionMode(1)();
    };
}

}  // namespace

void AddTvWallStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame) {
    stops.push_back({"Menu of a wall screen",
                     [] {
                         DispatchUntil([] { return Screen("Monitor 1") != nullptr; });
                         if (QWidget* screen = Screen("Monitor 1")) RightClick(screen, QPoint(20, 20));
                     },
                     OpenMenu, nullptr, nullptr});
    stops.push_back({"TV wall, tours", Press({kConfigPane, kWallPane, kToursButton}), frame,
                     WaitUntilShown({kConfigPane, kWallPane, kTourList}), LeaveOpen});
    stops.push_back({"TV wall, groups", Press({kConfigPane, kWallPane, kGroupsButton}), frame,
                     WaitUntilShown({kConfigPane, kWallPane, kGroupList}), LeaveOpen});
    stops.push_back({"TV wall, a group started", StartFirstGroup, frame, nullptr, LeaveOpen});
    // The screen the group plays on: its cells are shown with what plays there.
    stops.push_back({"TV wall, a screen entered",
                     [] {
                         Click(ById({kConfigPane, kWallPane, kWallsButton}));
                         if (QWidget* screen = Screen("Monitor 1")) DoubleClick(screen, QPoint(20, 20));
                     },
                     frame, WaitUntilShown({kDisplayPane, kScreenPanel}), LeaveOpen});
    stops.push_back({"TV wall, 25 cells", DivisionMode(6), frame, nullptr, LeaveOpen});
    stops.push_back({"TV wall, 36 cells", DivisionMode(7), frame, nullptr, LeaveOpen});
    stops.push_back({"Menu of a screen cell",
                     [] {
                         if (QWidget* cells = ById({kDisplayPane, kScreenPanel})) RightClickOn(cells, QPoint(40, 40));
                     },
                     OpenMenu, nullptr, nullptr});
    stops.push_back({"TV wall, cameras", Press({kConfigPane, kCamerasTab}), frame,
                     WaitUntilShown({kConfigPane, kCameraPage}), LeaveOpen});
    stops.push_back({"TV wall, back to the wall",
                     [] {
                         Click(ById({kBackToWall}));
                         Click(ById({kConfigPane, kWallsTab}));
                     },
                     frame, WaitUntilShown({kConfigPane, kWallPane}), LeaveOpen});
    stops.push_back(
        {"TV wall, a change the wall refuses (message)", ChangeDivisionOn(kRefusingScreen), nullptr, nullptr, nullptr});
    stops.push_back(
        {"TV wall, a change with no answer (message)", ChangeDivisionOn(kSilentScreen), nullptr, nullptr, nullptr});
    stops.push_back({"TV wall, back to the wall after the messages", [] { Click(ById({kBackToWall})); }, frame,
                     WaitUntilShown({kConfigPane, kWallPane}), LeaveOpen});
}
