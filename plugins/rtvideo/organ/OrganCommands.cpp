// The commands of the organisation panel: its buttons and its context menus.
#include "collect/IZCollectWnd.h"
#include "common/StringUtil.h"
#include "nodetree/IZNodeTree.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/IOrganPanelOwner.h"
#include "plugins/rtvideo/organ/OrganVideoSheet.h"
#include "plugins/rtvideo/organ/PlayKey.h"

namespace {

constexpr int kRootNodeId = 1;

std::string Field(const char* field, size_t size) { return TextFromField(field, size); }

// The id and name paths from the root down to the node.
void NodePaths(IZNodeTree* tree, const NodeInfo& node, std::string& idPath, std::string& namePath) {
    idPath = Field(node.id, sizeof node.id);
    namePath = Field(node.name, sizeof node.name);
    NodeInfo current = node;
    // Each round puts the parent in front: a channel C under device B under root A goes from "C"
    // to "B\C" to "A\B\C". A missing parent ends the climb with the part found so far, and after
    // 64 rounds it stops even if the parent links never reach the root.
    for (int guard = 0; current.nodeId != kRootNodeId && guard < 64; ++guard) {
        NodeInfo above{};
        const int aboveId = tree->GetParentId(current.nodeId);
        if (aboveId <= 0 || tree->GetNodeInfo(aboveId, &above) == 0) break;
        idPath = Field(above.id, sizeof above.id) + "\\" + idPath;
        namePath = Field(above.name, sizeof above.name) + "\\" + namePath;
        current = above;
    }
}

// Builds one favourites entry for a device or a channel. The name and both paths are turned into
// UTF-8 here, so callers pass the paths unconverted; the ids and the route are copied as they are.
FavoriteItem FavoriteOf(const NodeInfo& node, uint8_t type, const char* indexPrefix, const std::string& route,
                        const std::string& idPath, const std::string& namePath) {
    FavoriteItem item{};
    item.type = type;
    // Keeps the low eight bits only: attributes of 0x1A3 are stored as 0xA3.
    item.typeAttr = static_cast<uint8_t>(node.attributes & 0xFF);
    const std::string id = Field(node.id, sizeof node.id);
    CopyTextToField(item.typeID, sizeof item.typeID, id.c_str());
    CopyTextToField(item.domainID, sizeof item.domainID, Field(node.domainId, sizeof node.domainId).c_str());
    CopyTextToField(item.name, sizeof item.name, AnsiToUtf8(Field(node.name, sizeof node.name)).c_str());
    // The prefix keeps a device and a channel with the same id apart: id 42 gives DEVI42 or
    // GAVI42.
    CopyTextToField(item.indexID, sizeof item.indexID, (std::string(indexPrefix) + id).c_str());
    CopyTextToField(item.domainPath, sizeof item.domainPath, route.c_str());
    CopyTextToField(item.videoPathID, sizeof item.videoPathID, AnsiToUtf8(idPath).c_str());
    CopyTextToField(item.videoPathName, sizeof item.videoPathName, AnsiToUtf8(namePath).c_str());
    return item;
}

}  // namespace

// Adds the device first, then an entry for each video channel directly below it; deeper nodes are
// not visited.
void COrganDevDlg::AddDeviceToFavorites(const NodeInfo& device) {
    if (!m_tree || !m_favorites) return;
    std::string idPath;
    std::string namePath;
    NodePaths(m_tree, device, idPath, namePath);
    const std::string route = BuildRouteText(device.routeCount, device.route);
    const FavoriteItem deviceItem = FavoriteOf(device, kFavoriteDevice, "DEVI", route, idPath, namePath);
    m_favorites->AddItem(&deviceItem);
    for (int child = m_tree->GetFirstChildId(device.nodeId); child > 0; child = m_tree->GetNextSiblingId(child)) {
        NodeInfo channel{};
        // `continue` still moves to the next sibling, so an unreadable or non-video child does not
        // end the walk.
        if (!m_tree->GetNodeInfo(child, &channel) || channel.kind != kNodeVideoChannel) continue;
        // The device's paths plus one part are the channel's paths, which spares a new climb to
        // the root for each child. The route is the device's too.
        const FavoriteItem channelItem =
            FavoriteOf(channel, kFavoriteChannel, "GAVI", route, idPath + "\\" + Field(channel.id, sizeof channel.id),
                       namePath + "\\" + Field(channel.name, sizeof channel.name));
        m_favorites->AddItem(&channelItem);
    }
}

void COrganDevDlg::AddChannelToFavorites(const NodeInfo& channel) {
    if (!m_tree || !m_favorites) return;
    NodeInfo device{};
    const int parentId = m_tree->GetParentId(channel.nodeId);
    // The route and the paths come from the parent, so a channel without a readable parent is not
    // added at all.
    if (parentId <= 0 || m_tree->GetNodeInfo(parentId, &device) == 0) return;
    std::string idPath;
    std::string namePath;
    NodePaths(m_tree, device, idPath, namePath);
    const std::string route = BuildRouteText(device.routeCount, device.route);
    const FavoriteItem deviceItem = FavoriteOf(device, kFavoriteDevice, "DEVI", route, idPath, namePath);
    m_favorites->AddItem(&deviceItem);
    const FavoriteItem channelItem =
        FavoriteOf(channel, kFavoriteChannel, "GAVI", route, idPath + "\\" + Field(channel.id, sizeof channel.id),
                   namePath + "\\" + Field(channel.name, sizeof channel.name));
    m_favorites->AddItem(&channelItem);
}

void COrganDevDlg::PlaySelected(int connectType) {
    IVideoPlayWnd* playWnd = m_owner.GetPlayWnd();
    const int target = playWnd ? playWnd->GetSelectedWindow() : -1;
    // With no selected window nothing happens, and the open dialogs stay open.
    if (target < 0) return;
    m_owner.CloseChannelDialogs();
    // The value 1 takes the favourite, any other the tree node; OnCommand decides the same way.
    if (m_menuSource == 1) {
        PlayFavorite(target, m_selectedFavorite, TRUE, connectType);
    } else {
        PlayNode(target, m_selectedNode, TRUE, connectType);
    }
}

void COrganDevDlg::OnCommand(UINT id) {
    const int level = StreamLevelOfCommand(id);
    // Stream levels are tested first and start at 0, so only a negative answer lets the id reach
    // the switch.
    if (level >= 0) {
        if (m_menuSource == 1) {
            if (m_favorites) m_favorites->SetStreamLevel(m_selectedFavorite.id, level);
        } else if (m_tree) {
            m_tree->SetStreamLevel(m_selectedNode.nodeId, level);
        }
        return;
    }
    switch (id) {
    case IDM_VIDEO_PARAM: {
        // A refusal leaves before the picture dialog is closed; CheckRight has then shown the
        // message itself.
        if (!CheckRight(kRightParameters)) break;
        // The sheet may change the picture the live view's picture dialog holds.
        m_owner.ClosePictureDialog();
        // The sheet edits the stream the operator chose for the channel: its
        // play key carries that level in place of the GU id's own.
        ZPlayChannelInfo channel =
            m_menuSource == 1 ? ChannelRecordOf(m_selectedFavorite) : ChannelRecordOf(m_selectedNode);
        const int level = m_menuSource == 1 ? m_selectedFavorite.streamLevel : m_selectedNode.streamLevel;
        // The key is built from the record's own id and then written over it. The record is a
        // local copy, so the selection keeps its id. No play window is involved, hence -1.
        const std::string key = BuildPlayKey(-1, Field(channel.channelId, sizeof channel.channelId).c_str(), level);
        CopyTextToField(channel.channelId, sizeof channel.channelId, key.c_str());
        OpenVideoParamSheet(*this, channel);
        break;
    }
    case IDC_ORGAN_REFRESH:
        Refresh();
        break;
    case IDC_ORGAN_DEVLIST_TAB:
    case IDC_ORGAN_FAVORITE_TAB:
        ShowTab(id);
        break;
    case IDM_RTP_UDP:
    case IDM_RTP_RTSP:
        // UDP is stored as 1 and RTSP as 0, on the tree node alone: unlike the stream level, there
        // is no branch for favourites.
        if (m_tree) m_tree->SetTransport(m_selectedNode.nodeId, id == IDM_RTP_UDP ? 1 : 0);
        break;
    case IDM_FAVORITE_DEV:
        AddDeviceToFavorites(m_selectedNode);
        break;
    case IDM_FAVORITE_AV:
        AddChannelToFavorites(m_selectedNode);
        break;
    case IDM_FAVORITE_DEL:
        if (m_favorites) m_favorites->RemoveItem(m_selectedFavorite.id);
        break;
    case IDM_PLAY_VIDEO:
        PlaySelected(kConnectTypeDirect);
        break;
    case IDM_PLAY_P2P:
        PlaySelected(kConnectTypeP2P);
        break;
    case IDM_DEV_PARAM:
        OpenDeviceParams();
        break;
    case IDM_SCREEN_PARAM:
        OpenScreenParams();
        break;
    case IDM_ALARM_PARAM:
        OpenAlarmParams();
        break;
    case IDM_TRIGGER_IO:
        OpenAlarmTrigger();
        break;
    default:
        break;
    }
}
