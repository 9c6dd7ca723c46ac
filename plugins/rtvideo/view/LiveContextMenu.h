#pragma once
// The context menu of a play cell: what the window allows decides which items
// are offered, enabled and checked. Commands go to the view as WM_COMMAND.
#include <functional>
#include <string>

#include "controls/ZMenuEx.h"

enum LiveMenuCommand : unsigned {
    kCmdStopPreview = 32782,
    kCmdStopAll = 32799,
    kCmdScreenFull = 32813,
    kCmdScreenNormal = 32814,
    kCmdExitFullScreen = 32816,
    kCmdEMapPreview = 32825,
    kCmdTourPlan = 32827,
    kCmdDecodeWall = 32828,
    kCmdAudioFilter = 32840,
    kCmdScreenWide1 = 32844,
    kCmdScreenWide2 = 32845,
    kCmdPlayRealtime = 32863,
    kCmdPlayDelay = 32864,
    kCmdPlaySmooth = 32865,
};

// What the menu shows for the right-clicked window.
struct LiveMenuFacts {
    bool decoderUsable = false;  // its token could be taken and it has a decoder
    int rateMode = -1;           // the decoder's aspect mode, -1 unknown
    int playMode = -1;           // the play window's mode, -1 unknown
    bool muted = false;          // the decoder's sound is filtered
    int cmsVerType = 0;
    bool fullScreen = false;
};

// Looks a text up by language section and key.
using LiveMenuText = std::function<std::wstring(const char* section, const char* key)>;

struct LiveContextMenu {
    ZMenuEx menu;
    ZMenuEx scale;
    ZMenuEx playMode;
    ZMenuEx audio;
};

void BuildLiveContextMenu(LiveContextMenu& menus, const LiveMenuFacts& facts, const LiveMenuText& text);
