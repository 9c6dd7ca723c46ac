/*
 * Remembers one tree node and one favourite side by side, with a flag telling which of the two was
 * picked last. Selecting stores a full copy, so the answers don't depend on the panel's item
 * staying alive. The readers branch on the flag and turn the fixed-size fields into a page target
 * or a channel record.
 */
#include "plugins/rtvideo/organ/OrganSelection.h"

#include "common/StringUtil.h"
#include "plugins/rtvideo/organ/PlayKey.h"

namespace {

ZPlayChannelInfo ChannelRecordOf(const NodeInfo& node) {
    ZPlayChannelInfo channel{};
    CopyField(channel.channelId, node.id);
    CopyField(channel.domainId, node.domainId);
    CopyTextToField(channel.domainRoute, sizeof channel.domainRoute,
                    BuildRouteText(node.routeCount, node.route).c_str());
    return channel;
}

// A favourite already holds its route as text and is copied straight over, whereas a node's route
// array must first be turned into text.
ZPlayChannelInfo ChannelRecordOf(const FavoriteItem& item) {
    ZPlayChannelInfo channel{};
    CopyField(channel.channelId, item.typeID);
    CopyField(channel.domainId, item.domainID);
    CopyField(channel.domainRoute, item.domainPath);
    return channel;
}

}  // namespace

void OrganSelection::SelectNode(const NodeInfo& node) {
    m_node = node;
    m_favorite = false;
}

// The stored node is left alone, so NodeChannelRecord still answers for the last tree node.
void OrganSelection::SelectFavorite(const FavoriteItem& item) {
    m_item = item;
    m_favorite = true;
}

PageTarget OrganSelection::Target() const {
    if (m_favorite) {
        return {TextFromField(m_item.typeID, sizeof m_item.typeID),
                TextFromField(m_item.domainID, sizeof m_item.domainID),
                TextFromField(m_item.domainPath, sizeof m_item.domainPath)};
    }
    return {TextFromField(m_node.id, sizeof m_node.id), TextFromField(m_node.domainId, sizeof m_node.domainId),
            BuildRouteText(m_node.routeCount, m_node.route)};
}

ZPlayChannelInfo OrganSelection::ChannelRecord() const {
    return m_favorite ? ChannelRecordOf(m_item) : ChannelRecordOf(m_node);
}

ZPlayChannelInfo OrganSelection::NodeChannelRecord() const { return ChannelRecordOf(m_node); }

int OrganSelection::StreamLevel() const { return m_favorite ? m_item.streamLevel : m_node.streamLevel; }
