#pragma once
// What a running tour asks of the live view, always on the user-interface thread.
#include <string>

#include "plugins/rtvideo/models/TourNodeRecord.h"

struct TourEntry {
    TourNodeRecord record;
    std::string idPath;    // videoPathID, at most 259 characters
    std::string namePath;  // videoPathName, at most 259 characters
};

class ITourView {
public:
    virtual ~ITourView() = default;
    // Plays the entry in the window with the tour's stream level (the live view's own play path).
    virtual void PlayTourNode(const TourEntry& entry, int window, int streamLevel) = 0;
    // Stops one window, or every window (-1, their live-browse records removed too), without touching tours.
    virtual void CloseTourWindows(int window) = 0;
    // Windows of the current layout, pooled ones not counted.
    virtual int TourWindowCount() = 0;
};
