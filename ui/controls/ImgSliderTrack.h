#pragma once
// The position arithmetic of the picture slider: where the thumb stands for a
// position, where the reachable part of the track ends, how a drag or a track
// click changes the position. Kept free of widgets so it can be checked on its own.
#include "common/WinTypes.h"

class ImgSliderTrack {
public:
    // Slider client box: (left, top) and its size.
    struct Box {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };

    bool horizontal = true;
    int margin = 0;  // pixels kept free at both ends of the track
    int offset = 0;  // thumb moved across the track by this
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int pageStep = 5;   // -1: a track click jumps to the clicked place
    int available = 0;  // highest position the thumb may take
    int availablePixel = 0;

    // Position clamped to [minimum, available]; the minimum wins when the
    // limit lies below it.
    int ClampToAvailable(int pos) const;
    void SetPos(int pos) { position = ClampToAvailable(pos); }
    // Limit clamped to [minimum, maximum].
    void SetAvailable(int limit);

    // Thumb rectangle (slider client coordinates) for the current position.
    RECT ThumbRect(const Box& box, int thumbWidth, int thumbHeight) const;
    // Track coordinate of the available limit; also stored in availablePixel.
    int UpdateAvailablePixel(const Box& box);

    // A drag moved the cursor by delta along the track: returns the new thumb
    // rectangle and updates the position from it.
    RECT Drag(const Box& box, const RECT& thumb, int delta);

    // A press on the track (not on the thumb) at the point. Returns true when
    // the position changed by the click rules (the caller then places the
    // thumb and reports the release); false when the press is not a track click.
    bool TrackClick(const Box& box, const RECT& thumb, POINT point);

private:
    // Share of the range covered by the value, 0 when the range is empty.
    static float Ratio(float part, float whole);
    int PositionFromRatio(float ratio) const;
};
