#pragma once
// The device a channel page edits: the channel record's GU id, domain and route.
#include "pages/PageTarget.h"
#include "playwnd/ZPlayChannelInfo.h"

PageTarget ChannelTarget(const ZPlayChannelInfo& channel);
