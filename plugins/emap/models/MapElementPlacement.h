#pragma once
// One element of a map as the CMS places it: a channel or a hot spot.
#include <cstdint>
#include <string>

enum MapElementKind : int {
    kPlaceVideo = 0,
    kPlaceAlarm = 1,  // alarm input or output
    kPlaceHotspot = 3,
};

struct MapElementPlacement {
    int kind = kPlaceVideo;
    std::string id;    // GU id, or for a hot spot the number of the map it leads to
    std::string name;  // UTF-8
    std::string domainId;
    std::string domainPath;
    std::string elementDomain;  // the channel's own domain (guDomain); empty for a hot spot
    double x = 0;               // fractions of the picture's width and height
    double y = 0;
    int online = 1;
    uint32_t mapNodeId = 0;  // the model's node of the map whose page brought it
};
