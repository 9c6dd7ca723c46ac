/*
 * Chooses menu items from the kind of node or favourite and from whether it belongs to our own
 * domain. One table of stream levels serves both directions: it builds the checked stream items of
 * a channel's menu and turns a chosen command back into its level.
 */
#include "plugins/rtvideo/organ/OrganMenus.h"

#include "common/StringUtil.h"

namespace {

struct StreamItem {
    UINT id;
    const char* key;
    int level;
};
const StreamItem kStreamItems[] = {
    {IDM_CODESTREAM_MAIN, "stream_main", 0},
    {IDM_CODESTREAM_SUB_FIRST, "stream_subfirst", 1},
    {IDM_CODESTREAM_SUB_SECOND, "stream_subsecond", 2},
    {IDM_CODESTREAM_ADAPTIVE, "stream_adaptive", 8},
};

// The channel's part of a menu: stream levels, then direct play in our own domain.
void AppendChannelItems(std::vector<OrganMenuItem>& items, int level, bool ownDomain) {
    // A default item has id 0 and so is a separator.
    items.push_back({});
    // The item whose level equals the channel's is checked; a level outside the table, such as 3,
    // leaves them all unchecked.
    for (const StreamItem& stream : kStreamItems) items.push_back({stream.id, stream.key, stream.level == level});
    if (ownDomain) {
        items.push_back({});
        items.push_back({IDM_PLAY_VIDEO, "direct_play"});
    }
}

}  // namespace

std::vector<OrganMenuItem> TreeMenuItems(const NodeInfo& node, const std::string& ownDomainId) {
    std::vector<OrganMenuItem> items;
    const bool ownDomain = TextFromField(node.domainId, sizeof node.domainId) == ownDomainId;
    switch (node.kind) {
    case kNodeDevice:
        items = {{IDM_DEV_PARAM, "dev_param"}, {IDM_FAVORITE_DEV, "collect_add"}};
        break;
    case kNodeVideoChannel:
        items = {{IDM_VIDEO_PARAM, "video_param"}, {IDM_FAVORITE_AV, "collect_add"}};
        // Has to follow the assignment above, which replaces the whole list.
        AppendChannelItems(items, node.streamLevel, ownDomain);
        break;
    case kNodeAlarmInput:
        items = {{IDM_ALARM_PARAM, "alarm_param"}};
        break;
    case kNodeAlarmOutput:
        // An alarm output of another domain leaves the list empty, so it gets no menu.
        if (ownDomain) items = {{IDM_TRIGGER_IO, "trigger_io"}};
        break;
    default:
        break;
    }
    return items;
}

std::vector<OrganMenuItem> FavoriteMenuItems(const FavoriteItem& item, const std::string& ownDomainId) {
    std::vector<OrganMenuItem> items;
    const OrganMenuItem remove{IDM_FAVORITE_DEL, "collect_del"};
    switch (item.type) {
    case kFavoriteRoot:
        items = {remove};
        break;
    case kFavoriteDevice:
        items = {{IDM_DEV_PARAM, "dev_param"}, remove};
        break;
    case kFavoriteChannel:
        items = {{IDM_VIDEO_PARAM, "video_param"}, remove};
        AppendChannelItems(items, item.streamLevel, TextFromField(item.domainID, sizeof item.domainID) == ownDomainId);
        break;
    default:
        break;
    }
    return items;
}

int StreamLevelOfCommand(UINT id) {
    for (const StreamItem& stream : kStreamItems) {
        if (stream.id == id) return stream.level;
    }
    // No entry in the table has a negative level, so -1 cannot be mistaken for one.
    return -1;
}
