#pragma once
// A fault the window tour found: which window, which control, what is wrong.
#include <string>

struct TourFault {
    std::string window;
    std::string control;
    std::string fault;
};
