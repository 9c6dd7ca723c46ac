#pragma once
// Where the device tree window is grabbed: it has no system frame, so a press
// on its edges sizes it and a press on its caption moves it, both through the
// window system.

// The edge band is this many pixels deep.
constexpr int kDevTreeGrip = 3;

// What the point (window coordinates) of a window of width x height with a
// caption of `captionHeight` is, as a window-system hit-test code: an edge or
// corner in the outer band (never while maximised), else the caption above
// `captionHeight`, else the client.
int DevTreeHitTest(int width, int height, int captionHeight, int x, int y, bool maximised);
