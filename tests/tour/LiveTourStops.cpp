// The live-video tab's windows: the organisation tree's menus and the
// parameter sheets they open, the bottom row's dialogs, a play cell's menu
// and the dialogs of a playing channel, the PTZ dialog with its preset
// window and cruise editor.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <set>

#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/rtvideo/dialogs/CPTZControlExDlg.h"
#include "plugins/rtvideo/dialogs/CTourCfgDlg.h"
#include "plugins/rtvideo/organ/OrganMenus.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "plugins/rtvideo/view/LiveViewLayout.h"
#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

// The organisation the CMS simulator serves (tests/support/cms/cms_simulator.xml).
const std::vector<std::string> kGateCamera = {"Simulated domain", "Root area", "North gate", "Gate encoder",
                                              "Gate camera"};
const std::vector<std::string> kBarrierSensor = {"Simulated domain", "Root area", "North gate", "Gate encoder",
                                                 "Barrier sensor"};
const std::vector<std::string> kSiren = {"Simulated domain", "Root area", "Car park", "Car park NVR", "Siren"};
constexpr int kCruiseAddButton = 2191;  // the cruise tab's "Add"
const QPoint kFirstCell(40, 40);        // inside the first cell of the play window

QWidget* LiveView() { return Named("ZevoRTVideo"); }
QWidget* PlayWindow() { return Item(LiveView(), kPlayWndControlId); }

// A button of the live view's bottom row (its index there).
std::function<void()> PressButton(int index) {
    return [index] { Click(Item(LiveView(), kFirstBottomButtonId + index)); };
}

// The organisation tree's context menu on the node.
std::function<void()> TreeMenu(std::vector<std::string> path) {
    return [path] {
        QPoint at;
        if (QWidget* viewport = OpenTreePath(LiveView(), path, &at)) RightClick(viewport, at);
    };
}

// The item with the command in the tree's context menu on the node.
std::function<void()> FromTreeMenu(std::vector<std::string> path, unsigned command) {
    return [path, command] {
        ChooseInNextMenu(command);
        TreeMenu(path)();
    };
}

std::function<void()> CellMenu() {
    return [] { RightClickOn(PlayWindow(), kFirstCell); };
}

// The item with the command in the first cell's menu. A cell whose stream is
// reconnecting (a busy machine) offers it greyed: the menu is asked again.
std::function<void()> FromCellMenu(unsigned command) {
    return [command] {
        // Inside the time the tour gives a window to open.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const std::shared_ptr<MenuChoice> outcome = ChooseInNextMenu(command);
            RightClickOn(PlayWindow(), kFirstCell);
            DispatchUntil([outcome] { return *outcome != MenuChoice::kPending; });
            if (*outcome != MenuChoice::kNotOffered || std::chrono::steady_clock::now() > end) return;
            DispatchUntil([] { return false; }, 1);
        }
    };
}

// A command of the organisation panel that no menu offers, given to the node the
// operator right-clicked last (the menu closed unchosen).
std::function<void()> PanelCommandOn(std::vector<std::string> path, unsigned command) {
    return [path, command] {
        ChooseInNextMenuAt(-1);  // no item is there: the menu closes unchosen
        TreeMenu(path)();
        if (QWidget* panel = ChildOfClass(LiveView(), "COrganDevDlg"))
            SendMessage(WindowHandle(panel), WM_COMMAND, command, 0);
    };
}

// The parameters of the first tour, from the tour configuration's menu on it.
void OpenFirstTourParams() {
    auto* tours = qobject_cast<QTreeWidget*>(Item(WindowOfClass("CTourCfgDlg"), CTourCfgDlg::kTourTree));
    QTreeWidgetItem* first = tours && tours->topLevelItemCount() ? tours->topLevelItem(0)->child(0) : nullptr;
    if (!first) return;
    ChooseInNextMenuAt(1);  // rename, parameters
    ContextMenuAt(tours->viewport(), tours->visualItemRect(first).center());
}

// The process's notice window (a toast), once it shows.
QWidget* Notice() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && ClassOf(window).find("CMessageWndWidget") != std::string::npos) return window;
    }
    return nullptr;
}

// The channel plays in the selected (first) cell, as after a double click in the tree.
void PlayGateCamera() {
    QPoint at;
    if (QWidget* viewport = OpenTreePath(LiveView(), kGateCamera, &at)) DoubleClick(viewport, at);
}

// The selected (first) cell shows the camera's picture, not a plain face:
// what the X server shows of its middle holds many shades.
void GateCameraPictureShown(QWidget*) {
    DispatchUntil(
        [] {
            QWidget* cells = PlayWindow();
            if (!cells || !cells->isVisible() || !cells->screen()) return false;
            const QPoint corner = cells->mapToGlobal(QPoint(cells->width() / 8, cells->height() / 8));
            const QImage shot = cells->screen()
                                    ->grabWindow(0, corner.x(), corner.y(), cells->width() / 4, cells->height() / 4)
                                    .toImage();
            std::set<int> shades;
            for (int y = 0; y < shot.height(); y += 4)
                for (int x = 0; x < shot.width(); x += 4) shades.insert(qGray(shot.pixel(x, y)));
            return shades.size() >= 24;
        },
        30);
}

std::function<void()> InPtzDialog(int button) {
    return [button] { Click(Item(WindowOfClass("CPTZControlExDlg"), button)); };
}

// The shown buttons with the ids, in turn, on the shown page of the sheet of
// that class (the pages of a sheet share ids).
std::function<void()> InSheet(const char* sheetClass, std::vector<int> buttons) {
    return [sheetClass, buttons] {
        for (int button : buttons) {
            QWidget* sheet = WindowOfClass(sheetClass);
            if (!sheet) return;
            for (QWidget* control : sheet->findChildren<QWidget*>()) {
                if (control->isVisible() && GetDlgCtrlID(control) == button) {
                    Click(control);
                    break;
                }
            }
        }
    };
}

constexpr int kOsdShowTime = 2077;         // the image page's "Show the time"
constexpr int kOsdTimePlaceButton = 2148;  // and its position
constexpr int kScheduleButton = 2111;      // an alarm page's schedule
constexpr int kLinkageButton = 2113;       // an alarm page's linkage
constexpr int kImagePage = 0, kVideoLossPage = 3, kMotionPage = 5;
const int kUnreadVideoPages[] = {1, 2, 5, 6, 7};

}  // namespace

void AddLiveVideoStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame) {
    stops.push_back({"Organisation menu of a device", TreeMenu(kGateEncoder), OpenMenu, nullptr, nullptr});
    stops.push_back({"Organisation menu of a channel", TreeMenu(kGateCamera), OpenMenu, nullptr, nullptr});
    AddSheet(stops, "Device parameters", 11, FromTreeMenu(kGateEncoder, IDM_DEV_PARAM));
    AddSheet(stops, "Video parameters", 8, FromTreeMenu(kGateCamera, IDM_VIDEO_PARAM));
    // The simulator serves no IR-cut, PTZ or picture-size record (IrcutControlInfo,
    // PTZParameter, ResolutionInfo) until one is set: those pages say so.
    for (int page : kUnreadVideoPages) stops[stops.size() - 8 + page].readFails = true;
    // The dialogs the video parameter pages open.
    stops.push_back({"Video parameters, for the OSD position", FromTreeMenu(kGateCamera, IDM_VIDEO_PARAM), nullptr,
                     Page(kImagePage), LeaveOpen});
    stops.push_back({"OSD position", InSheet("CVideoParamSheetEx", {kOsdShowTime, kOsdTimePlaceButton}),
                     OfClass("COSDRectDlg"), nullptr, CancelWithOwner});
    stops.push_back({"Video parameters, for the schedule", FromTreeMenu(kGateCamera, IDM_VIDEO_PARAM), nullptr,
                     Page(kMotionPage), LeaveOpen, true});
    stops.push_back({"Schedule editor", InSheet("CVideoParamSheetEx", {kScheduleButton}), OfClass("CSetBFTimeDlg"),
                     nullptr, CancelWithOwner});
    stops.push_back({"Video parameters, for the alarm linkage", FromTreeMenu(kGateCamera, IDM_VIDEO_PARAM), nullptr,
                     Page(kVideoLossPage), LeaveOpen});
    stops.push_back({"Alarm linkage", InSheet("CVideoParamSheetEx", {kLinkageButton}), OfClass("CAlarmLinkageDlg"),
                     nullptr, CancelWithOwner});
    stops.push_back(
        {"Alarm input parameters", FromTreeMenu(kBarrierSensor, IDM_ALARM_PARAM), nullptr, nullptr, nullptr});
    stops.push_back({"Alarm output trigger", FromTreeMenu(kSiren, IDM_TRIGGER_IO), nullptr, nullptr, nullptr});
    // The simulator serves no screen resolution (ResolutionInfo) until one is set: the page says so.
    stops.push_back({"Screen parameters", PanelCommandOn(kGateCamera, IDM_SCREEN_PARAM), OfClass("CScreenParamSheet"),
                     Page(0), nullptr, true});
    AddSheet(stops, "Local settings", 5, PressButton(kLocalSettingsButton));
    stops.push_back({"Tour configuration", PressButton(kToursButton), nullptr, nullptr, LeaveOpen});
    stops.push_back({"Tour parameters", OpenFirstTourParams, OfClass("CTourParamDlg"), nullptr, CancelWithOwner});
    stops.push_back({"Talk manager", PressButton(kTalkManageButton), nullptr, nullptr, nullptr});

    stops.push_back({"Live video, a channel playing", PlayGateCamera, frame, GateCameraPictureShown, LeaveOpen});
    stops.push_back({"Menu of a play cell", CellMenu(), OpenMenu, nullptr, nullptr});
    stops.push_back({"Tour plan", FromCellMenu(kCmdTourPlan), nullptr, nullptr, nullptr});
    stops.push_back({"Video position", FromCellMenu(kCmdVideoPos), nullptr, nullptr, nullptr});
    stops.push_back({"Digital zoom", FromCellMenu(kCmdDigitalZoom), nullptr, nullptr, nullptr});
    // The camera answers no talk: the operator is told so in a notice.
    stops.push_back({"Talk with the cell's device (notice)", FromCellMenu(kCmdStartTalk), Notice, nullptr, nullptr});
    // The simulator knows where the gate camera lies: the e-map plug-in draws its miniature.
    stops.push_back(
        {"E-map of the cell", FromCellMenu(kCmdEMapPreview), OfClass("CMapMiniatureDlg"), nullptr, nullptr});
    stops.push_back({"Picture parameters", PressButton(kPictureButton), nullptr, nullptr, nullptr});
    stops.push_back({"Full screen", PressButton(kFullScreenButton), nullptr, nullptr, PressEscape});
    stops.push_back({"PTZ, control", PressButton(kPtzButton), nullptr, nullptr, LeaveOpen});
    stops.push_back({"PTZ, cruise", InPtzDialog(kPtzCruiseTabId), OfClass("CPTZControlExDlg"), nullptr, LeaveOpen});
    stops.push_back({"PTZ, cruise editor", InPtzDialog(kCruiseAddButton), OfClass("CPTZCruiseDlg"), nullptr, nullptr});
    stops.push_back({"PTZ, presets", InPtzDialog(kPtzPresetButtonId), OfClass("CPTZPresetExPage"), nullptr, nullptr});
    stops.push_back({"PTZ, closed", nullptr, OfClass("CPTZControlExDlg"), nullptr, nullptr});
}
