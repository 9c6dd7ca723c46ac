#pragma once
// Adding tree nodes to the favourites: a device with its video channels, or a
// channel with its device in front. Each item carries its id and name paths
// from the tree's root and the device's domain route. User-interface thread.
#include <string>

#include "nodetree/NodeInfo.h"

class IZCollectWnd;
class IZNodeTree;

// The id and name paths of a node, from the root down to it, backslash-separated.
void NodePaths(IZNodeTree* tree, const NodeInfo& node, std::string& idPath, std::string& namePath);

void AddDeviceToFavorites(IZNodeTree& tree, IZCollectWnd& favorites, const NodeInfo& device);
void AddChannelToFavorites(IZNodeTree& tree, IZCollectWnd& favorites, const NodeInfo& channel);
