#pragma once
// Where the recorded-video view puts its windows: the play window on the left,
// the search panel (250 pixels) on the right, the record list over the lower
// part of the play window, the splitter button between them, and the bottom
// bar with its buttons. Plain geometry, so it is tested without windows.
#include <QRect>
#include <QSize>

constexpr int kSearchPanelWidth = 250;
constexpr int kListBottomHeight = 250;
constexpr int kHisLayoutButtonCount = 4;

// The record list's three states (not-maximised flag M, hidden flag Hd).
enum class ListPanelState {
    kMaximised,  // M 0: the list covers the whole left area
    kBottom,     // M 1, Hd 0: the lower 250 pixels
    kHidden,     // M 1, Hd 1: height 0 above the bar
};

struct HisViewMetrics {
    QSize client;
    int barHeight = 0;  // the bottom bar picture's height
    QSize splitter;     // the splitter picture
    bool searchShown = true;
    ListPanelState list = ListPanelState::kHidden;
    QSize layoutButtons[kHisLayoutButtonCount];
    QSize localPlay, localSettings;
    QSize extend;  // the extend picture (the shrink one takes the same place)
    QSize change;  // the change picture
};

struct HisViewLayout {
    int left = 0;  // width of the play window (L)
    QRect playWnd, search, list, splitter;
    QRect layoutButtons[kHisLayoutButtonCount];
    QRect localPlay, localSettings;
    QRect bar;            // the bottom bar
    QRect splitterStrip;  // the black column under the splitter button
    QRect toggle;         // the extend or shrink picture button
    QRect change;         // the change picture button
};

HisViewLayout ComputeHisViewLayout(const HisViewMetrics& metrics);
