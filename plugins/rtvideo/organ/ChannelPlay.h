#pragma once
// One channel on its way to a window.
#include <cstdint>
#include <functional>
#include <string>

#include "common/WinTypes.h"

struct ChannelPlay {
    int window = -1;
    BOOL fromOperator = FALSE;
    int connectType = 0;
    std::string guId;
    int level = 0;
    std::string domainId;
    std::string route;
    uint32_t ptz = 0;
    // Filled after the URL request.
    std::string caption;
    std::string idPath;
    std::string namePath;
    // Favourites only: the names of the notice shown when the CMS answers 1.
    bool favorite = false;
    bool haveNames = false;
    std::string deviceName;
    std::string channelName;
    // Restores: the entry is in the live-browse file already; the play ends
    // when `abandoned` says so and waits for `stagger` before its request.
    bool remember = true;
    std::function<bool()> abandoned;
    std::function<bool()> stagger;
};
