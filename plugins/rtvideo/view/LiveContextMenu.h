#pragma once
// The context menu of a play cell: what the window allows decides which items
// are offered, enabled and checked. Commands go to the view as WM_COMMAND.
#include <functional>
#include <string>

#include "controls/ZMenuEx.h"

enum LiveMenuCommand : unsigned {
    kCmdStopPreview = 32782,
    kCmdVideoParam = 32783,
    kCmdStopAll = 32799,
    kCmdStartRecord = 32809,
    kCmdStopRecord = 32810,
    kCmdScreenFull = 32813,
    kCmdScreenNormal = 32814,
    kCmdExitFullScreen = 32816,
    kCmdVideoCapture = 32818,
    kCmdStartTalk = 32819,
    kCmdStopTalk = 32820,
    kCmdPtzDialog = 32821,
    kCmdDigitalZoom = 32823,
    kCmdVideoPos = 32824,
    kCmdEMapPreview = 32825,
    kCmdTourPlan = 32827,
    kCmdDecodeWall = 32828,
    kCmdAudioFilter = 32840,
    kCmdExit3D = 32857,
    kCmdUndo3D = 32858,
    kCmd3DPositioning = 32859,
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
    bool recording = false;      // the window records
    int cmsVerType = 0;
    bool fullScreen = false;
    bool talking = false;     // it is the talking window
    bool tavChannel = false;  // it plays a channel of the maker's adapter (3D positioning)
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
