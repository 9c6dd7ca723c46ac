#pragma once
// The desktop's view of a window: tour_check.py reads this process's
// accessibility tree over AT-SPI inside a box of the screen and reports each
// control it finds wanting, one "control<TAB>fault" line each. Any thread.
#include <string>
#include <vector>

#include "tests/tour/TourFault.h"

class QRect;

// Runs the checker at `checker` over `box` (screen coordinates) for at most
// `seconds`; its faults, and a fault of its own when it cannot run or fails,
// all of `window`.
std::vector<TourFault> RunAccessibilityChecker(const std::string& checker, const std::string& window, const QRect& box,
                                               int seconds);
