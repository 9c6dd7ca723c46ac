#pragma once
// The entries of the wall's context menus, in the order the operator sees
// them: the screen menu of the wall panel and the group and tour lists' menus.
#include <vector>

#include "common/WinTypes.h"

class IWallView;
class ZMenuEx;

struct WallMenuEntry {
    UINT command;     // 0: a separator
    const char* key;  // the text's key in section "TVWall"; null for a separator
};

// An online screen offers entering, its key number, stopping and clearing;
// an offline one only its key number.
std::vector<WallMenuEntry> ScreenMenuEntries(bool online);
std::vector<WallMenuEntry> GroupMenuEntries();
// "stop_tour" only while a screen is shown in the screen panel.
std::vector<WallMenuEntry> TourMenuEntries(bool screenShown);

void FillWallMenu(ZMenuEx& menu, const std::vector<WallMenuEntry>& entries, IWallView& view);
