/*
 * Builds favourite items from tree nodes and adds them with the device ahead of its channels.
 * NodePaths climbs the tree for the device's paths, AddDeviceItem stores the device and returns
 * its place, and AddChannelItem extends that place for a channel. Text stays in the tree's ANSI
 * encoding until FavoriteOf converts it, so nothing is converted twice.
 */
#include "plugins/rtvideo/organ/OrganFavorites.h"

#include "collect/IZCollectWnd.h"
#include "common/StringUtil.h"
#include "nodetree/IZNodeTree.h"
#include "plugins/rtvideo/organ/PlayKey.h"

namespace {

FavoriteItem FavoriteOf(const NodeInfo& node, uint8_t type, const char* indexPrefix, const std::string& route,
                        const std::string& idPath, const std::string& namePath) {
    FavoriteItem item{};
    item.type = type;
    // Keeps the low eight bits of the attributes: 0x101 becomes 0x01. OrganPlayer later reads bit
    // 0 of it as the PTZ flag, as it does for a tree node.
    item.typeAttr = static_cast<uint8_t>(node.attributes & 0xFF);
    const std::string id = TextFromField(node.id, sizeof node.id);
    CopyTextToField(item.typeID, sizeof item.typeID, id.c_str());
    CopyField(item.domainID, node.domainId);
    // Converted before the copy, so the field's size limit applies to the UTF-8 bytes.
    CopyTextToField(item.name, sizeof item.name, AnsiToUtf8(TextFromField(node.name, sizeof node.name)).c_str());
    CopyTextToField(item.indexID, sizeof item.indexID, (std::string(indexPrefix) + id).c_str());
    CopyTextToField(item.domainPath, sizeof item.domainPath, route.c_str());
    CopyTextToField(item.videoPathID, sizeof item.videoPathID, AnsiToUtf8(idPath).c_str());
    CopyTextToField(item.videoPathName, sizeof item.videoPathName, AnsiToUtf8(namePath).c_str());
    return item;
}

// A device's item goes in first; its channels' items extend its route and paths.
struct DeviceItemPlace {
    std::string route;
    std::string idPath;
    std::string namePath;
};

DeviceItemPlace AddDeviceItem(IZNodeTree& tree, IZCollectWnd& favorites, const NodeInfo& device) {
    DeviceItemPlace place;
    NodePaths(&tree, device, place.idPath, place.namePath);
    place.route = BuildRouteText(device.routeCount, device.route);
    const FavoriteItem deviceItem =
        FavoriteOf(device, kFavoriteDevice, "DEVI", place.route, place.idPath, place.namePath);
    favorites.AddItem(&deviceItem);
    return place;
}

void AddChannelItem(IZCollectWnd& favorites, const NodeInfo& channel, const DeviceItemPlace& device) {
    const FavoriteItem channelItem =
        FavoriteOf(channel, kFavoriteChannel, "GAVI", device.route,
                   device.idPath + "\\" + TextFromField(channel.id, sizeof channel.id),
                   device.namePath + "\\" + TextFromField(channel.name, sizeof channel.name));
    favorites.AddItem(&channelItem);
}

}  // namespace

void NodePaths(IZNodeTree* tree, const NodeInfo& node, std::string& idPath, std::string& namePath) {
    constexpr int kRootNodeId = 1;
    idPath = TextFromField(node.id, sizeof node.id);
    namePath = TextFromField(node.name, sizeof node.name);
    NodeInfo current = node;
    // Each turn puts one parent in front: device C under area B under root A goes from "C" to
    // "B\C" to "A\B\C". The root is included, since the loop ends only after it became current.
    // The guard stops after 64 parents, so a loop in the tree cannot hang the thread; a missing
    // parent ends the climb with the path so far.
    for (int guard = 0; current.nodeId != kRootNodeId && guard < 64; ++guard) {
        NodeInfo above{};
        const int aboveId = tree->GetParentId(current.nodeId);
        if (aboveId <= 0 || tree->GetNodeInfo(aboveId, &above) == 0) break;
        idPath = TextFromField(above.id, sizeof above.id) + "\\" + idPath;
        namePath = TextFromField(above.name, sizeof above.name) + "\\" + namePath;
        current = above;
    }
}

void AddDeviceToFavorites(IZNodeTree& tree, IZCollectWnd& favorites, const NodeInfo& device) {
    const DeviceItemPlace place = AddDeviceItem(tree, favorites, device);
    for (int child = tree.GetFirstChildId(device.nodeId); child > 0; child = tree.GetNextSiblingId(child)) {
        NodeInfo channel{};
        // Children that cannot be read or are not video channels, such as alarm inputs, are passed
        // over and the walk goes on.
        if (!tree.GetNodeInfo(child, &channel) || channel.kind != kNodeVideoChannel) continue;
        AddChannelItem(favorites, channel, place);
    }
}

void AddChannelToFavorites(IZNodeTree& tree, IZCollectWnd& favorites, const NodeInfo& channel) {
    NodeInfo device{};
    const int parentId = tree.GetParentId(channel.nodeId);
    // Without a readable parent nothing is added, not even the channel, because its paths and
    // route come from the device.
    if (parentId <= 0 || tree.GetNodeInfo(parentId, &device) == 0) return;
    AddChannelItem(favorites, channel, AddDeviceItem(tree, favorites, device));
}
