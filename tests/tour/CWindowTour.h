#pragma once
// Walks the stops of the tour in the running client: each window is opened
// through the product's own handler, waited for on the X server, checked in
// the program (texts, pictures) and through the accessibility tree (a checker
// script run beside it), photographed and closed. The walk runs on a thread
// of its own and reaches the user-interface thread only through posted calls,
// so it goes on while a modal dialog runs its own loop.
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/tour/TourFault.h"
#include "tests/tour/TourStop.h"
#include "tests/tour/XUserActivity.h"


class CWindowTour {
public:
    struct Places {
        std::string language;   // "en" or "zh": part of the screenshots' names
        std::string artifacts;  // screenshots go here
        std::string faults;     // the faults, one "window | control | fault" a line
        std::string checker;    // the accessibility checker script
    };
    CWindowTour(std::vector<TourStop> stops, Places places);
    ~CWindowTour();

    // Starts the walk; `finished` runs on the user-interface thread when it ends.
    void Start(std::function<void()> finished);
    bool Finished() const;

private:
    void Walk();
    bool Visit(const TourStop& stop);  // false: the window did not open
    QPointer<QWidget> AwaitWindow(const TourStop& stop, const std::vector<QWidget*>& before);
    bool AwaitSettled(const QPointer<QWidget>& window);  // false: the wait cursor stayed
    // A message the step showed over the window is a fault: noted and closed.
    void CloseMessages(const TourStop& stop, const QPointer<QWidget>& window);
    void Check(const TourStop& stop, const QPointer<QWidget>& window, bool idle);
    void RunChecker(const std::string& name, const QPointer<QWidget>& window);
    void Fault(const std::string& window, const std::string& control, const std::string& fault);
    void WriteFaults() const;

    std::vector<TourStop> m_stops;
    Places m_places;
    std::vector<TourFault> m_faults;
    size_t m_shots = 0;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<XUserActivity> m_activity;  // made and used on the walk's thread
};
