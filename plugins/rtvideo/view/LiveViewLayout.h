#pragma once
// Where the live view puts its parts for a client size: the play window on
// the left, the organisation panel in a 206-pixel column on the right, the
// splitter between them and the bottom bar's buttons. Plain geometry.
#include <QRect>
#include <QSize>
#include <array>

constexpr int kOrganPanelWidth = 206;

// Bottom-bar buttons in control-id order from 3321: seven layouts, local
// settings, PTZ, picture, full screen, tours, talk manage.
constexpr int kFirstBottomButtonId = 3321;
constexpr int kBottomButtonCount = 13;
constexpr int kSplitterButtonId = 3320;
constexpr int kLayoutButtonCount = 7;
// The window count of each layout button.
constexpr int kLayoutWindowCounts[kLayoutButtonCount] = {1, 4, 6, 9, 16, 25, 36};
constexpr int kLocalSettingsButton = 7;  // indexes into the bottom buttons
constexpr int kPtzButton = 8;
constexpr int kPictureButton = 9;
constexpr int kFullScreenButton = 10;
constexpr int kToursButton = 11;
constexpr int kTalkManageButton = 12;

struct LiveViewMetrics {
    QSize client;         // the view's client area
    int bottomBarHeight;  // cu_bottom_bar.jpg
    QSize splitter;       // cu_splite_right.jpg
    bool panelShown;
    std::array<QSize, kBottomButtonCount> buttons;  // each button's picture size
};

struct LiveViewLayout {
    QRect playWnd;
    QRect panel;
    QRect splitter;
    QRect splitterStrip;  // the black strip behind the splitter
    std::array<QRect, kBottomButtonCount> buttons;
};

LiveViewLayout ComputeLiveViewLayout(const LiveViewMetrics& metrics);
