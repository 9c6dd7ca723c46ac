#include "tests/tour/TourStops.h"

#include <QAbstractButton>
#include <cstdlib>
#include <string>

#include "client/app/CZevoClientApp.h"
#include "client/dialogs/CCuLoginClientDlg.h"
#include "client/frame/CMainFrame.h"
#include "client/host/CChildView.h"
#include "client/models/TableCatalog.h"
#include "platform/ui/WindowConstants.h"
#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

void LogIn(QWidget* dialog) { TypeAndPress(dialog, IDC_LOGIN_PASSWORD, "admin", IDOK); }

// The logo shows the processor and memory figures once the monitor has read them.
void ResourceFiguresShown(QWidget* frame) {
    DispatchUntil([frame] {
        auto* logo = qobject_cast<QAbstractButton*>(Item(frame, IDC_HOST_LOGO));
        return logo && !logo->text().isEmpty();
    });
}

// TOUR_STOPS="TV wall,Alarm" visits only the stops whose names hold one of
// the words (while mending a window), with the login and every stop the
// walk goes on from.
std::vector<TourStop> OnlyAskedStops(std::vector<TourStop> stops) {
    const char* asked = std::getenv("TOUR_STOPS");
    if (!asked || !*asked) return stops;
    std::vector<std::string> words;
    std::string word;
    for (const char* c = asked;; ++c) {
        if (*c == ',' || *c == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*c == '\0') break;
        } else {
            word += *c;
        }
    }
    const auto isAsked = [&words](const TourStop& stop) {
        for (const std::string& each : words)
            if (stop.name.find(each) != std::string::npos) return true;
        return false;
    };
    // An asked stop comes with the stops the walk goes on from up to it (back
    // to the last main-frame stop) and, when it leaves its window open, with
    // the stops after it up to the one that closes it.
    std::vector<bool> wanted(stops.size(), false);
    for (size_t i = 0; i < stops.size(); ++i) {
        if (i == 0 || stops[i].name.rfind("Main frame", 0) == 0) wanted[i] = true;
        if (!isAsked(stops[i])) continue;
        wanted[i] = true;
        for (size_t back = i; back-- > 0 && LeavesOpen(stops[back]);) {
            wanted[back] = true;
            if (stops[back].name.rfind("Main frame", 0) == 0) break;
        }
        for (size_t next = i; next + 1 < stops.size() && LeavesOpen(stops[next]); ++next) wanted[next + 1] = true;
    }
    std::vector<TourStop> kept;
    for (size_t i = 0; i < stops.size(); ++i)
        if (wanted[i]) kept.push_back(std::move(stops[i]));
    return kept;
}

}  // namespace

std::vector<TourStop> TourStops(CZevoClientApp& client) {
    std::function<QWidget*()> frame = [&client]() -> QWidget* { return client.Frame(); };
    auto tab = [frame](int table) { return [frame, table] { Click(Item(frame(), table)); }; };

    // name, open (empty: opens by itself), find (empty: the new window), show, close (empty: Cancel)
    std::vector<TourStop> stops = {
        {"Login", nullptr, nullptr, nullptr, LogIn},
        {"Main frame, live video", nullptr, frame, ResourceFiguresShown, LeaveOpen},
        {"Exit question",
         [frame] {
             if (frame()) frame()->close();
         },
         nullptr, nullptr, nullptr},
    };
    AddLiveVideoStops(stops, frame);
    stops.push_back({"Main frame, recorded video", tab(kTableRecordedVideo), frame, nullptr, LeaveOpen});
    AddRecordedVideoStops(stops, frame);
    AddPlayerStops(stops, frame);
    AddDevStatusStops(stops, frame);
    AddAlarmStops(stops, frame);
    stops.push_back({"Main frame, TV wall", tab(kTableTvWall), frame, nullptr, LeaveOpen});
    AddTvWallStops(stops, frame);
    AddKeyboardStops(stops, frame);
    AddEMapStops(stops, frame);
    stops.push_back({"Main frame, back to live video", tab(kTableLiveVideo), frame, nullptr, LeaveOpen});
    stops.push_back({"Lock screen",
                     [frame] {
                         if (!frame()) return;
                         Click(Item(frame(), IDC_HOST_LOCK));
                         // Any click on the locked frame asks for the password.
                         Click(frame());
                     },
                     nullptr, nullptr, LogIn});
    return OnlyAskedStops(std::move(stops));
}
