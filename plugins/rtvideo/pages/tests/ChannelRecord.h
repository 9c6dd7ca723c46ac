#pragma once
// A channel record as the panel hands it to a page or dialog: the GU id, the
// domain 1000 and the domain route.
#include <cstring>

#include "common/StringUtil.h"
#include "playwnd/ZPlayChannelInfo.h"

inline ZPlayChannelInfo ChannelRecord(const char* guId, const char* route = "1000") {
    ZPlayChannelInfo channel{};
    CopyTextToField(channel.channelId, sizeof channel.channelId, guId);
    CopyTextToField(channel.domainId, sizeof channel.domainId, "1000");
    CopyTextToField(channel.domainRoute, sizeof channel.domainRoute, route);
    return channel;
}
