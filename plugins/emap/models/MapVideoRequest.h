#pragma once
// A video pop-up the map layer asks for: the map manager's pop-up window plays it.
#include <string>

struct MapVideoRequest {
    std::string guId;
    std::string name;  // UTF-8
    std::string domainId;
    std::string domainPath;
    std::string playKey;   // the GU id with the chosen stream digit
    std::string popupKey;  // GU id followed by domain id
};
