#pragma once
// What the wall's windows reach of the tab: the CMS client, the two panels of
// the display pane, the title, the split-mode bar and the operator's messages.
#include <string>

#include "plugins/tvwall/models/WallRecords.h"

class CWallConfig;
class CWallPanel;
class CScreenPanel;

class IWallView {
public:
    virtual CWallConfig& Config() = 0;
    virtual CWallPanel& WallPanel() = 0;
    virtual CScreenPanel& ScreenPanel() = 0;
    // A wall was chosen in the wall tree: its name becomes the title.
    virtual void OnWallChosen(const ST_WALL_NODE_INFO& wall) = 0;
    // Back from the screen panel to the wall (nothing while the wall shows).
    virtual void BackToWall() = 0;
    // Shows the wall panel's selected screen, unless it is offline or locked.
    virtual void EnterSelectedScreen() = 0;
    // The split-mode bar with the mode pressed; 0 hides it.
    virtual void ShowModeBar(int mode) = 0;
    // When the screen panel shows `screen`: the cell shows `division`.
    virtual void ShowCellOfScreen(const ST_SCREEN_INFO& screen, int cell, const ST_DIVISION_INFO& division) = 0;
    // When the screen panel shows `screen`: it takes the split mode as the
    // split-mode bar does (and tells the CMS). False when it shows another.
    virtual bool DivideShownScreen(const ST_SCREEN_INFO& screen, int mode) = 0;
    // Tells the operator (UTF-8).
    virtual void ShowFailure(const std::string& text) = 0;
    // Tells the operator why the wall request just made failed: the CMS's
    // reason, or that no answer came.
    virtual void ShowRequestFailure(int result) = 0;
    virtual std::string Text(const char* section, const char* key) = 0;
    // Whether the tab's lists show keyboard numbers ("[007] name").
    virtual bool ShowsKeyNumbers() const = 0;

protected:
    virtual ~IWallView() = default;
};
