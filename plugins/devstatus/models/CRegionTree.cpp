/*
 * Holds the nodes in one map by node id, each with its children's ids, so every step down the tree
 * is another look-up.
 */
#include "plugins/devstatus/models/CRegionTree.h"

#include "platform/TextCodec.h"

std::string CutToField(const std::string& text, size_t width) {
    // Without this, width - 1 would wrap around to the largest size_t.
    if (width == 0) return std::string();
    // A text of exactly `width` bytes is cut too: 64 bytes at width 64 become at most 63.
    if (text.size() < width) return text;
    return text.substr(0, Utf8SafePrefix(text.data(), text.size(), width - 1));
}

void CRegionTree::Clear() {
    m_nodes.clear();
    m_rootId = 0;
}

void CRegionTree::SetRoot(const RegionNode& record) {
    Clear();
    m_rootId = record.nodeId;
    m_nodes[record.nodeId].record = record;
}

bool CRegionTree::Insert(const RegionNode& record, int parentId) {
    auto parent = m_nodes.find(parentId);
    // A known id is refused as well, or its record would be overwritten and the child listed
    // twice.
    if (parent == m_nodes.end() || m_nodes.count(record.nodeId) != 0) return false;
    parent->second.children.push_back(record.nodeId);
    m_nodes[record.nodeId].record = record;
    return true;
}

const RegionNode* CRegionTree::Root() const { return Find(m_rootId); }

const RegionNode* CRegionTree::Find(int nodeId) const {
    auto found = m_nodes.find(nodeId);
    return found == m_nodes.end() ? nullptr : &found->second.record;
}

std::vector<RegionNode> CRegionTree::Children(int nodeId) const {
    std::vector<RegionNode> children;
    auto found = m_nodes.find(nodeId);
    if (found == m_nodes.end()) return children;
    // at() finds each child, because Insert stores id and record together and no single node is
    // ever removed.
    for (int child : found->second.children) children.push_back(m_nodes.at(child).record);
    return children;
}

const RegionNode* CRegionTree::FindDomain(const std::string& domainId) const {
    // An empty tree has root id 0, on which at() in the descent would throw.
    return m_rootId == 0 ? nullptr : FindDomainBelow(m_rootId, domainId);
}

const RegionNode* CRegionTree::FindDomainBelow(int nodeId, const std::string& domainId) const {
    const Node& node = m_nodes.at(nodeId);
    if (node.record.kind == kRegionDomain && node.record.domainId == domainId) return &node.record;
    for (int child : node.children) {
        if (const RegionNode* found = FindDomainBelow(child, domainId)) return found;
    }
    return nullptr;
}

bool CRegionTree::SetOnline(int nodeId, int online) {
    auto found = m_nodes.find(nodeId);
    if (found == m_nodes.end()) return false;
    found->second.record.online = online;
    return true;
}
