#pragma once
// The device tree window as a source of tour entries.
#include "plugins/rtvideo/models/TourEntryBuilder.h"

class IZNodeTree;

class CNodeTreeSource : public ITourNodeSource {
public:
    explicit CNodeTreeSource(IZNodeTree& tree) : m_tree(tree) {}

    bool NodeOf(int nodeId, NodeInfo& node) override;
    int ParentOf(int nodeId) override;
    int FirstChildOf(int nodeId) override;
    int NextSiblingOf(int nodeId) override;
    void ChannelsBelow(const NodeInfo& node, const ChannelCallback& callback) override;

private:
    IZNodeTree& m_tree;
};
