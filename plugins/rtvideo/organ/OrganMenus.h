#pragma once
// The items of the organisation panel's context menus, chosen by what was
// right-clicked. The panel turns them into a skinned pop-up menu.
#include <string>
#include <vector>

#include "collect/FavoriteItem.h"
#include "common/WinTypes.h"
#include "nodetree/NodeInfo.h"

// Commands of the panel's context menus (and four that no menu offers).
constexpr UINT IDM_DEV_PARAM = 32794;
constexpr UINT IDM_VIDEO_PARAM = 32795;
constexpr UINT IDM_ALARM_PARAM = 32796;
constexpr UINT IDM_PLAY_VIDEO = 32801;
constexpr UINT IDM_RTP_UDP = 32806;
constexpr UINT IDM_RTP_RTSP = 32807;
constexpr UINT IDM_CODESTREAM_MAIN = 32830;
constexpr UINT IDM_CODESTREAM_SUB_FIRST = 32832;
constexpr UINT IDM_CODESTREAM_SUB_SECOND = 32834;
constexpr UINT IDM_CODESTREAM_ADAPTIVE = 32838;
constexpr UINT IDM_FAVORITE_DEV = 32847;
constexpr UINT IDM_FAVORITE_AV = 32849;
constexpr UINT IDM_FAVORITE_DEL = 32851;
constexpr UINT IDM_SCREEN_PARAM = 32853;
constexpr UINT IDM_TRIGGER_IO = 32861;
constexpr UINT IDM_PLAY_P2P = 32872;

struct OrganMenuItem {
    UINT id = 0;           // 0: a separator
    const char* key = "";  // language text in section "realtime"
    bool checked = false;
};

// The menu of a tree node; empty when the node gets none.
std::vector<OrganMenuItem> TreeMenuItems(const NodeInfo& node, const std::string& ownDomainId);
// The menu of a favourite; empty when the favourite gets none.
std::vector<OrganMenuItem> FavoriteMenuItems(const FavoriteItem& item, const std::string& ownDomainId);
// The stream level a stream-level command chooses; -1 for other commands.
int StreamLevelOfCommand(UINT id);
