#pragma once
// Continuous play: whether the record after the one a play window has played
// belongs to the search on show, so the window may go on with it.
#include "device/DeviceRecords.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/hisvideo/models/PlayWindowExtra.h"

// True when the window's record (`played`, with its `extra`) came from
// `search` on `searchChannel`: a record type of the search, the same channel
// and search key (without regard to case) and the same store place.
bool IsNextOfSameSearch(const ZStoreLogQuery& search, const ZPlayChannelInfo& searchChannel,
                        const ZPlayChannelInfo& played, const PlayWindowExtra& extra);
