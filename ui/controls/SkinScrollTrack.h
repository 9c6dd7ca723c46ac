#pragma once
// The arithmetic of the picture scroll bar along its axis: where the thumb
// stands for a scroll position and limit, which piece a point falls on, and
// which scroll position a dragged thumb asks for.

class SkinScrollTrack {
public:
    enum class Piece { FirstArrow, SecondArrow, Thumb, Channel };

    int barLength = 0;
    int firstArrowLength = 0;
    int thumbLength = 0;
    int secondArrowLength = 0;
    int position = 0;  // the owner's scroll position
    int limit = 100;   // the owner's scroll limit; 0 hides the thumb
    int thumbPos = 0;  // offset of the thumb's near edge from the bar's near edge

    bool ThumbShown() const { return limit != 0; }

    // Places the thumb for the position and limit, kept between the arrows.
    void UpdateThumb();

    // The thumb follows a pointer at this offset along the bar (its centre on
    // the pointer); returns the scroll position that asks for, and keeps the
    // thumb between the arrows.
    int DragTo(int pointer);

    Piece HitTest(int pointer) const;

private:
    int Available() const { return barLength - (firstArrowLength + thumbLength + secondArrowLength); }
    void KeepBetweenArrows();
};
