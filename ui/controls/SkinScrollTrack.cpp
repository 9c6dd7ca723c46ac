/*
 * Maps a scroll position to a thumb offset and back, using the pixels left between the arrows once
 * the thumb is taken off. The owner sets the lengths, position and limit, then calls UpdateThumb
 * before relying on hit tests.
 */
#include "controls/SkinScrollTrack.h"

void SkinScrollTrack::KeepBetweenArrows() {
    const int last = barLength - secondArrowLength - thumbLength;
    if (thumbPos > last) thumbPos = last;
    // Checked last, so on a bar too short for its pieces the thumb stays at the first arrow.
    if (thumbPos < firstArrowLength) thumbPos = firstArrowLength;
}

// Example: a bar of 200 with arrows of 20 and a thumb of 40 leaves 120 pixels; position 25 of 60
// gives 20 + 25 * 2 = 70.
void SkinScrollTrack::UpdateThumb() {
    // Without a limit there is no thumb to place (and nothing to divide by).
    if (limit != 0)
        thumbPos = firstArrowLength + static_cast<int>(position * (static_cast<double>(Available()) / limit));
    else
        thumbPos = firstArrowLength;
    KeepBetweenArrows();
}

int SkinScrollTrack::DragTo(int pointer) {
    thumbPos = pointer - thumbLength / 2;
    int newPosition = position;
    const double pixelsPerStep = limit != 0 ? static_cast<double>(Available()) / limit : 0.0;
    // Worked out before the thumb is bounded, so the result can be negative or above the limit;
    // the owner must bound it and store it in position.
    if (pixelsPerStep > 0.0) newPosition = static_cast<int>((thumbPos - firstArrowLength) / pixelsPerStep);
    KeepBetweenArrows();
    return newPosition;
}

SkinScrollTrack::Piece SkinScrollTrack::HitTest(int pointer) const {
    if (pointer >= 0 && pointer < firstArrowLength) return Piece::FirstArrow;
    if (pointer >= barLength - secondArrowLength && pointer < barLength) return Piece::SecondArrow;
    if (ThumbShown() && pointer >= thumbPos && pointer < thumbPos + thumbLength) return Piece::Thumb;
    // Points outside the bar end up here too.
    return Piece::Channel;
}
