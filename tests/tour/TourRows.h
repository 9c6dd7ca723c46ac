#pragma once
// What the rows of the tour's table share: how a sheet's pages become rows,
// how a stop leaves its window open, where a pop-up menu is found.
#include <QApplication>

#include <functional>
#include <string>
#include <vector>

#include "tests/tour/TourActions.h"
#include "tests/tour/TourStop.h"

namespace tour {

inline std::function<void(QWidget*)> Page(int page) {
    return [page](QWidget* sheet) { ShowSheetPage(sheet, page); };
}

// One stop per page of a sheet that `open` opens.
inline void AddSheet(std::vector<TourStop>& stops, const std::string& name, int pages, std::function<void()> open) {
    for (int page = 0; page < pages; ++page) {
        stops.push_back({name + ", page " + std::to_string(page + 1), open, nullptr, Page(page), nullptr});
    }
}

inline QWidget* OpenMenu() { return QApplication::activePopupWidget(); }

inline std::function<QWidget*()> OfClass(const char* className) {
    return [className] { return WindowOfClass(className); };
}

// The TV wall plug-in's view.
inline QWidget* WallView() { return Named("ZevoTVWall"); }

// An encoder of the organisation the CMS simulator serves, as the tree shows it.
inline const std::vector<std::string> kGateEncoder = {"Simulated domain", "Root area", "North gate", "Gate encoder"};

}  // namespace tour

// The rows of each plug-in's windows; `frame` gives the main frame.
void AddLiveVideoStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame);
void AddRecordedVideoStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame);
void AddDevStatusStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame);
void AddAlarmStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame);
void AddPlayerStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame);
void AddTvWallStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame);
void AddEMapStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame);
// The map's pop-up and detail dialog, once `openPopup` opened a pop-up on the map tab.
void AddEMapDialogStops(std::vector<TourStop>& stops, std::function<void()> openPopup);
void AddKeyboardStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame);
