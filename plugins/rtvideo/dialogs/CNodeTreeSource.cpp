#include "plugins/rtvideo/dialogs/CNodeTreeSource.h"

#include "common/StringUtil.h"
#include "nodetree/IZNodeTree.h"

namespace {

// The tree's enumeration hands two integers to its callback, no pointer: the
// callback of the call in progress waits here (the enumeration runs on the
// calling thread, before EnumChannels returns).
thread_local const ITourNodeSource::ChannelCallback* t_channelCallback = nullptr;

void OnChannel(const NodeInfo* node, const char* idPath, const char* namePath, int, int) {
    if (node && t_channelCallback) (*t_channelCallback)(*node, TextOrEmpty(idPath), TextOrEmpty(namePath));
}

}  // namespace

bool CNodeTreeSource::NodeOf(int nodeId, NodeInfo& node) { return m_tree.GetNodeInfo(nodeId, &node) != 0; }

int CNodeTreeSource::ParentOf(int nodeId) { return m_tree.GetParentId(nodeId); }

int CNodeTreeSource::FirstChildOf(int nodeId) { return m_tree.GetFirstChildId(nodeId); }

int CNodeTreeSource::NextSiblingOf(int nodeId) { return m_tree.GetNextSiblingId(nodeId); }

void CNodeTreeSource::ChannelsBelow(const NodeInfo& node, const ChannelCallback& callback) {
    const ChannelCallback* previous = t_channelCallback;
    t_channelCallback = &callback;
    m_tree.EnumChannels(&node, &OnChannel, 0, 0);
    t_channelCallback = previous;
}
