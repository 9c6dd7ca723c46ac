#pragma once
// The checks the tour makes inside the program, on the real widgets as they
// show on the X server: every text fits the box it is drawn in (measured in
// the font the control draws with: labels, edits, combo boxes, buttons, list
// cells and tree items), every picture button shows a picture, tree items
// show theirs, and every control shows where it stands.
// User-interface thread only.
#include <string>
#include <vector>

#include "tests/tour/TourFault.h"

class QWidget;

// How a fault names a control: its accessible name, else its class and id.
std::string ControlLabel(const QWidget* control);

std::vector<TourFault> CheckTextsFit(const std::string& window, QWidget* root);
std::vector<TourFault> CheckPictureButtons(const std::string& window, QWidget* root);
// A sheet's page list: each of its rows is a named child in the accessibility
// tree (the list draws the rows itself).
std::vector<TourFault> CheckPageListRows(const std::string& window, QWidget* root);
// A pop-up menu's items: each has a text (its accessible name).
std::vector<TourFault> CheckMenuItems(const std::string& window, QWidget* root);
// Tree and list items: each shown item's text fits its cell (in the item's
// font), and where the control shows item pictures every item has one.
std::vector<TourFault> CheckItems(const std::string& window, QWidget* root);
// Every shown control lies inside each ancestor that clips it (a scroll
// area's content excepted), and the window system has its window on top at
// the control's middle (a window mapped under another one is not seen).
std::vector<TourFault> CheckPlacesShown(const std::string& window, QWidget* root);
// Lists of columns laid out to their width (where a stop asks for it): none
// shows a horizontal scroll bar.
std::vector<TourFault> CheckNoSideScroll(const std::string& window, QWidget* root);
