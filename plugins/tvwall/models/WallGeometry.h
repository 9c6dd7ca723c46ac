#pragma once
// The arithmetic of the wall's windows: screens placed by the fractions the
// CMS gives, and the layouts of the tab, the wall pane and the right pane.
#include "common/WinTypes.h"

// A screen's window on a panel of width x height: each edge is its fraction
// times the size, computed in single precision and cut to a whole pixel; each
// fraction is held to [0, 1] first (NaN and infinities count as 0).
RECT ScreenRect(float x, float y, float length, float width, int panelWidth, int panelHeight);

constexpr int kWallRightPaneWidth = 206;
constexpr int kWallViewMargin = 3;

struct WallViewSizes {
    int barHeight;              // the bottom bar's picture
    int navWidth, navHeight;    // a wall-left/right button
    int modeWidth, modeHeight;  // the first mode button of the split-mode bar
    int keyWidth, keyHeight;    // the keyboard-number button
};

struct WallViewLayout {
    RECT left, right;  // the display pane and the configuration pane
    RECT wallLeft, wallRight;
    RECT modeBar;
    RECT keyNumbers;
    int titleTop;  // the title box's top, 5 pixels above the buttons
};

// The tab on a client of cx by cy.
WallViewLayout LayOutWallView(int cx, int cy, const WallViewSizes& sizes);

// Which list the wall pane shows under its three header buttons.
enum class WallPaneList { Walls, Tours, Groups };

struct WallPaneLayout {
    RECT wallButton, tourButton, groupButton;
    RECT list;  // the shown tree or list
};

// The wall pane on a client of cx by cy with buttons bh high.
WallPaneLayout LayOutWallPane(int cx, int cy, int bh, WallPaneList shown);

struct MatrixConfigSizes {
    int left, right, top, bottom;  // frame picture widths and heights
    int updateHeight;              // the update button
    int tabWidth, tabHeight;       // a tab button
};

struct MatrixConfigLayout {
    RECT wallTab, cameraTab;
    POINT update;
    RECT page;  // the wall pane and the camera page
};

MatrixConfigLayout LayOutMatrixConfig(int cx, int cy, const MatrixConfigSizes& sizes);
