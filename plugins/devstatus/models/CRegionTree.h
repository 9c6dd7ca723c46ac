#pragma once
// The region tree of the device-status tab: our own domain at the root, its
// areas and sub-areas, its child domains and theirs, as far as the operator
// opened them. Children keep the order they were added in.
#include <map>
#include <string>
#include <vector>

#include "plugins/devstatus/models/RegionRecords.h"

class CRegionTree {
public:
    void Clear();
    // Makes `record` the root (the tree is cleared first).
    void SetRoot(const RegionNode& record);
    // Appends `record` as the last child of `parentId`; false when there is no such node.
    bool Insert(const RegionNode& record, int parentId);

    const RegionNode* Root() const;
    const RegionNode* Find(int nodeId) const;
    // The node's direct children, first to last (none for an unknown node).
    std::vector<RegionNode> Children(int nodeId) const;
    // Depth first from the root: the first domain node whose id is `domainId`.
    const RegionNode* FindDomain(const std::string& domainId) const;
    // Sets a node's online flag; false for an unknown node.
    bool SetOnline(int nodeId, int online);
    size_t Size() const { return m_nodes.size(); }

private:
    struct Node {
        RegionNode record;
        std::vector<int> children;
    };
    const RegionNode* FindDomainBelow(int nodeId, const std::string& domainId) const;

    std::map<int, Node> m_nodes;
    int m_rootId = 0;
};
