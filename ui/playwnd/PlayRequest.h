#pragma once
// Comparing and rewriting play requests.
#include <string>

#include "playwnd/ZPlayChannelInfo.h"

// Both live, with equal URLs and P2P device ids (ignoring case): one stream serves both.
bool IsSameLiveRequest(const ZPlayChannelInfo& a, const ZPlayChannelInfo& b);

// The same live stream (IsSameLiveRequest) of the same channel at the same level
// (equal channel ids, ignoring case): one window's session may serve the other,
// whose channel record and texts are then the session's. Two channels whose
// media the CMS serves at one URL each keep a session of their own, so that no
// window plays under another channel's id, caption and paths.
bool IsSameLiveChannel(const ZPlayChannelInfo& a, const ZPlayChannelInfo& b);

// The request for another stream level: the channel id "<first 19>-<level>-<last 2>",
// the digit after "level=" in the URL replaced (a URL without it stays), level mode 8.
// False when the rewritten URL or id would not fit its field.
bool RecordForLevel(const ZPlayChannelInfo& record, int level, ZPlayChannelInfo* out);
