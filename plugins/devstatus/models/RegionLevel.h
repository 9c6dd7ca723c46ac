#pragma once
// One level of the region tree as read from the CMS, before it joins the
// tree: the children of a domain (its root area, then its child domains) or
// of an area (its sub-areas). Read on a worker; the tree gives the node ids
// when the window takes it on the user-interface thread.
#include <vector>

#include "common/PageWalk.h"
#include "plugins/devstatus/models/RegionRecords.h"

// The most children one level of the tree holds: a panel 206 pixels wide
// shows a few dozen; a CMS announcing more is cut here, and the window says so.
constexpr long long kRegionLevelCap = 2000;

struct RegionLevel {
    std::vector<RegionNode> children;  // node ids 0 until the tree takes them
    // Whether the level was read whole; held and announced count its children
    // (a domain's root area included).
    PageWalkOutcome outcome;
    bool rootAreaRead = false;  // a domain's level: its root area answered
};
