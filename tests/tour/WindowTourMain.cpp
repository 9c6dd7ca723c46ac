// The client program with the window tour inside it: the same start as
// ZevoClient (login dialog, main frame, the plug-in tables from the
// installation folder), while the tour opens every window as an operator
// would and checks it on the X server.
//
//   WindowTourClient --language en|zh --artifacts DIR --faults FILE --checker tour_check.py
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/app/CZevoClientApp.h"
#include "client/frame/CMainFrame.h"
#include "platform/ui/UiLook.h"
#include "tests/tour/CWindowTour.h"
#include "tests/tour/TourStops.h"

namespace {

bool ReadPlaces(int argc, char** argv, CWindowTour::Places& places) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--language") {
            places.language = value;
        } else if (key == "--artifacts") {
            places.artifacts = value;
        } else if (key == "--faults") {
            places.faults = value;
        } else if (key == "--checker") {
            places.checker = value;
        } else {
            return false;
        }
    }
    return !places.language.empty() && !places.artifacts.empty() && !places.faults.empty() && !places.checker.empty();
}

}  // namespace

int main(int argc, char** argv) {
    CWindowTour::Places places;
    if (!ReadPlaces(argc, argv, places)) {
        std::fprintf(stderr, "usage: %s --language en|zh --artifacts DIR --faults FILE --checker SCRIPT\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();
    int result = 1;
    {
        CZevoClientApp client;
        CWindowTour tour(TourStops(client), places);
        // At the end the client exits as after its exit question.
        tour.Start([&client, &application] {
            client.Flags().exiting = 1;
            if (client.Frame()) {
                client.Frame()->close();
            } else {
                application.quit();
            }
        });
        if (!client.InitInstance()) {
            // The tour's thread waits on this thread's calls: nothing can end it cleanly.
            std::fprintf(stderr, "the client did not start (no login)\n");
            std::fflush(nullptr);
            std::_Exit(3);
        }
        result = application.exec();
        client.ExitInstance();
    }
    return result;
}
