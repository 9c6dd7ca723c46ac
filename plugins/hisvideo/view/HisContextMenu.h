#pragma once
// The context menu of a playback cell: what the cell's session reports
// decides which items are offered, enabled and checked. Commands go to the
// view as WM_COMMAND.
#include <functional>
#include <string>

#include "controls/ZMenuEx.h"

enum HisMenuCommand : unsigned {
    kCmdCloseRecord = 32778,
    kCmdSnapshot = 32781,
    kCmdStopAllRecords = 32786,
    kCmdScaleFull = 32788,  // 32788-32791: full, normal, wide 1, wide 2
    kCmdScaleWide2 = 32791,
    kCmdSound = 32792,
    kCmdZoom = 32793,
    kCmdStartClip = 32794,
    kCmdStopClip = 32795,
    kCmdContinuePlay = 32797,
};

// What the menu shows for the right-clicked cell.
struct HisMenuFacts {
    bool hasSession = false;
    int scale = -1;         // 0 full, 1 normal, 2 wide 1, 3 wide 2; -1 unknown
    int sound = -1;         // -1 unknown, 0 off, else on
    bool clipping = false;  // a clip is being recorded
    bool hasExtra = false;  // the play window keeps a record for the cell
    bool continuePlay = false;
};

using HisMenuText = std::function<std::wstring(const char* section, const char* key)>;

struct HisContextMenu {
    ZMenuEx menu;
    ZMenuEx scale;
    ZMenuEx other;
};

void BuildHisContextMenu(HisContextMenu& menus, const HisMenuFacts& facts, const HisMenuText& text);
