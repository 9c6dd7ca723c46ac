#pragma once
// Turning device-tree nodes into tour entries: a channel, a device's video
// channels, or every channel below an area or domain, each with its key, its
// record and its paths from the tree's root.
#include <functional>
#include <string>
#include <vector>

#include "nodetree/NodeInfo.h"
#include "plugins/rtvideo/models/ITourView.h"

// The device tree as the tour configuration reads it.
class ITourNodeSource {
public:
    using ChannelCallback =
        std::function<void(const NodeInfo& channel, const std::string& idPath, const std::string& namePath)>;
    virtual ~ITourNodeSource() = default;
    virtual bool NodeOf(int nodeId, NodeInfo& node) = 0;
    // -1 for none; the root has id 1.
    virtual int ParentOf(int nodeId) = 0;
    // 0 for none.
    virtual int FirstChildOf(int nodeId) = 0;
    virtual int NextSiblingOf(int nodeId) = 0;
    // Every video channel below an area or domain, with its paths.
    virtual void ChannelsBelow(const NodeInfo& node, const ChannelCallback& callback) = 0;
};

constexpr int kTreeRootNodeId = 1;

// The entry of a video channel: its key, the record added with `dwell` and
// `streamLevel`, and its paths (given, or walked up to the tree's root).
TourEntry MakeTourEntry(const NodeInfo& channel, int dwell, int streamLevel, const std::string& idPath,
                        const std::string& namePath);
// The id and name paths from the tree's root down to the node.
void TreePaths(ITourNodeSource& tree, const NodeInfo& node, std::string& idPath, std::string& namePath);
// What adding the node gives: the channel, a device's video channels (in
// the tree's order), every channel below an area or domain; nothing else.
std::vector<TourEntry> TourEntriesFor(ITourNodeSource& tree, const NodeInfo& node, int dwell, int streamLevel);
