#pragma once
// The elements of one map as read from the CMS (its channels, then its hot
// spots), before the window places them: read on a worker when the map opens.
#include <vector>

#include "common/PageWalk.h"
#include "plugins/emap/models/MapElementPlacement.h"

// The most elements one map holds, channels and hot spots together. A plan
// stays legible with a few hundred icons and large sites put a few thousand
// on one picture; a CMS announcing more is cut here, after at most 200 pages,
// and the map says so.
constexpr long long kMapElementCap = 4000;

struct MapElementList {
    std::vector<MapElementPlacement> elements;  // channels first, then hot spots
    // Whether both lists were read whole; held and announced count them together.
    PageWalkOutcome outcome;
    bool channelsAnnounced = false;  // the CMS named channels for the map: the kept links apply
};
