/*
 * Turns a tree node into tour entries, one per video channel found. A channel yields itself, a
 * device its direct channel children, and an area or domain the channels the tree reports below
 * it; other kinds yield an empty list. An entry pairs a fixed-width record with the channel's id
 * path and name path, which run from the upper nodes down to the channel.
 */
#include "plugins/rtvideo/models/TourEntryBuilder.h"

#include "common/StringUtil.h"
#include "plugins/rtvideo/models/TourKeyHash.h"

namespace {

// A runaway parent chain (a damaged model) stops here.
constexpr int kMaxTreeDepth = 64;

}  // namespace

TourEntry MakeTourEntry(const NodeInfo& channel, int dwell, int streamLevel, const std::string& idPath,
                        const std::string& namePath) {
    TourEntry entry;
    TourNodeRecord& record = entry.record;
    const std::string guId = TextFromField(channel.id, sizeof channel.id);
    const std::string domainId = TextFromField(channel.domainId, sizeof channel.domainId);
    // Both ids go into the hash, so equal channel ids in two domains are hashed from different
    // text.
    record.nodeID = TourKeyHash(guId + domainId);
    record.type = static_cast<uint8_t>(channel.kind);
    record.online = channel.state != 0 ? 1 : 0;
    record.typeAttr = static_cast<uint8_t>(channel.attributes);
    record.time = ClampTourDwell(dwell);
    record.netProtocol = static_cast<uint8_t>(channel.transport);
    record.streamLevel = static_cast<uint8_t>(streamLevel);
    CopyTextToField(record.typeID, sizeof record.typeID, guId.c_str());
    CopyTextToField(record.domainID, sizeof record.domainID, domainId.c_str());
    CopyField(record.name, channel.name);
    std::string route;
    // At most two route parts are read, even if routeCount is larger: A and B give A\B, and a
    // single A stays A.
    for (int i = 0; i < channel.routeCount && i < 2; ++i)
        route += (i ? "\\" : "") + TextFromField(channel.route[i], sizeof channel.route[i]);
    CopyTextToField(record.domainPath, sizeof record.domainPath, route.c_str());
    entry.idPath = idPath;
    entry.namePath = namePath;
    return entry;
}

void TreePaths(ITourNodeSource& tree, const NodeInfo& node, std::string& idPath, std::string& namePath) {
    idPath = TextFromField(node.id, sizeof node.id);
    namePath = TextFromField(node.name, sizeof node.name);
    int current = node.nodeId;
    // Each round puts one ancestor in front: channel C under device D under area A grows from C to
    // D\C to A\D\C. The climb ends at the root, at a missing or unreadable parent, or after 64
    // rounds, so a loop of parents cannot run forever. The path gathered by then is kept.
    for (int depth = 0; current != kTreeRootNodeId && depth < kMaxTreeDepth; ++depth) {
        const int parent = tree.ParentOf(current);
        NodeInfo info{};
        if (parent <= 0 || !tree.NodeOf(parent, info)) break;
        idPath = TextFromField(info.id, sizeof info.id) + "\\" + idPath;
        namePath = TextFromField(info.name, sizeof info.name) + "\\" + namePath;
        current = parent;
    }
}

std::vector<TourEntry> TourEntriesFor(ITourNodeSource& tree, const NodeInfo& node, int dwell, int streamLevel) {
    std::vector<TourEntry> entries;
    switch (node.kind) {
    case kNodeVideoChannel: {
        std::string idPath, namePath;
        TreePaths(tree, node, idPath, namePath);
        entries.push_back(MakeTourEntry(node, dwell, streamLevel, idPath, namePath));
        break;
    }
    case kNodeDevice: {
        std::string deviceIds, deviceNames;
        // The device's path is built once and each channel's own id and name are appended, which
        // spares a climb per channel.
        TreePaths(tree, node, deviceIds, deviceNames);
        for (int child = tree.FirstChildOf(node.nodeId); child > 0; child = tree.NextSiblingOf(child)) {
            NodeInfo channel{};
            // Unreadable children and those of other kinds are left out; continue still moves on
            // to the next sibling.
            if (!tree.NodeOf(child, channel) || channel.kind != kNodeVideoChannel) continue;
            entries.push_back(MakeTourEntry(channel, dwell, streamLevel,
                                            deviceIds + "\\" + TextFromField(channel.id, sizeof channel.id),
                                            deviceNames + "\\" + TextFromField(channel.name, sizeof channel.name)));
        }
        break;
    }
    case kNodeArea:
    case kNodeDomain:
        // The lambda refers to locals of this function, so it must not be called after
        // ChannelsBelow returns. The paths arrive with each channel, so TreePaths is not needed
        // here.
        tree.ChannelsBelow(node, [&](const NodeInfo& channel, const std::string& idPath, const std::string& namePath) {
            entries.push_back(MakeTourEntry(channel, dwell, streamLevel, idPath, namePath));
        });
        break;
    default:
        break;
    }
    return entries;
}
