#pragma once
// One stop of the window tour: a window (or a part of one, such as a sheet's
// page or a tab of the main frame) opened as an operator opens it, checked,
// and closed again. A new window joins the tour as one row of the table in
// TourStops.cpp.
#include <functional>
#include <string>

class QWidget;

struct TourStop {
    // Names the stop in the list of faults and its screenshot's file.
    std::string name;
    // What the operator does to open it, run on the user-interface thread (it
    // may run a modal loop of its own: the tour goes on inside it). Empty: the
    // window opens by itself (the login dialog at start).
    std::function<void()> open;
    // The widget to check once it opened: the new top-level window when empty.
    std::function<QWidget*()> find;
    // Brings the part to check forward (a sheet's page) once the window shows.
    std::function<void(QWidget*)> show;
    // Closes it as the operator would; empty: the dialog's Cancel (Escape);
    // LeaveOpen: the next stops go on from it.
    std::function<void(QWidget*)> close;
    // The window reads a record the CMS simulator does not serve: it must say
    // so in a message (checked, then closed) rather than show blank values.
    bool readFails = false;
    // Its lists of columns fit their width: a horizontal scroll bar is a fault.
    bool fitsAcross = false;
};

inline void LeaveOpen(QWidget*) {}

inline bool LeavesOpen(const TourStop& stop) {
    auto* const* function = stop.close.target<void (*)(QWidget*)>();
    return function && *function == &LeaveOpen;
}
