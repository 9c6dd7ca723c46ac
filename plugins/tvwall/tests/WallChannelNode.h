#pragma once
// A camera of the head office as the camera tree hands it to the wall: its
// id, name, stream level and the domain route to it.
#include <cstring>
#include <vector>

#include "common/StringUtil.h"
#include "nodetree/NodeInfo.h"

inline NodeInfo WallChannel(const char* guId, const char* name, int level, std::vector<const char*> route = {}) {
    NodeInfo node;
    std::memset(&node, 0, sizeof node);
    node.kind = kNodeVideoChannel;
    CopyTextToField(node.id, sizeof node.id, guId);
    CopyTextToField(node.domainId, sizeof node.domainId, "1000");
    CopyTextToField(node.name, sizeof node.name, name);
    node.streamLevel = level;
    node.routeCount = static_cast<int32_t>(route.size());
    for (size_t i = 0; i < route.size(); ++i) CopyTextToField(node.route[i], sizeof node.route[i], route[i]);
    return node;
}
