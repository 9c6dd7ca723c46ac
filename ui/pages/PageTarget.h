#pragma once
// The device a parameter page edits: the three fields of the sheet's channel
// record that every page's Get and Set operation takes.
#include <string>

struct PageTarget {
    std::string puId;
    std::string domainId;
    std::string route;  // domain ids separated by backslashes
};
