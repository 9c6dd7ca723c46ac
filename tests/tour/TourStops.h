#pragma once
// The table of the tour: every window of the client, in the order an
// operator reaches them.
#include <vector>

#include "tests/tour/TourStop.h"

class CZevoClientApp;

std::vector<TourStop> TourStops(CZevoClientApp& client);
