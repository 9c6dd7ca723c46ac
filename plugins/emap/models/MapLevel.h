#pragma once
// One level of the map tree as read from the CMS, before it joins the model:
// the children of a domain (its top defence area, then its child domains) or
// of an area (its sub-areas, then its maps). Read on a worker; the model
// gives the node ids when the window takes it on the user-interface thread.
#include <vector>

#include "common/PageWalk.h"
#include "plugins/emap/models/MapTreeNode.h"

// The most children one level of the tree holds: its panel shows a few
// dozen; a CMS announcing more is cut here, and the window says so.
constexpr long long kMapLevelCap = 2000;

struct MapLevel {
    std::vector<MapNodeInfo> children;  // node ids 0 until the model takes them
    // Whether the level was read whole; held and announced count its children.
    PageWalkOutcome outcome;
};
