#pragma once
// Adding tree nodes to the favourites: a device with its video channels, or a
// channel with its device in front. Each item carries its id and name paths
// from the tree's root and the device's domain route. User-interface thread.
#include "nodetree/NodeInfo.h"

class IZCollectWnd;
class IZNodeTree;

void AddDeviceToFavorites(IZNodeTree& tree, IZCollectWnd& favorites, const NodeInfo& device);
void AddChannelToFavorites(IZNodeTree& tree, IZCollectWnd& favorites, const NodeInfo& channel);
