/*
 * Converts between a slider's position and the pixel rectangle of its thumb. The position's share
 * of the range is applied to the free track, which is the box less both margins and the thumb
 * length; a drag turns pixels back into a position through the same share. The available limit can
 * end the reachable part before the maximum, and position changes made here are held to it. The
 * caller supplies the box and the current thumb, since neither is stored.
 */
#include "controls/ImgSliderTrack.h"

#include <algorithm>

float ImgSliderTrack::Ratio(float part, float whole) {
    // An empty range or a track no longer than the thumb has no share to give.
    return whole == 0.0f ? 0.0f : part / whole;
}

// Drops the fraction: over a range of 0 to 100 a ratio of 0.559 gives 55.
int ImgSliderTrack::PositionFromRatio(float ratio) const {
    return minimum + static_cast<int>(static_cast<float>(maximum - minimum) * ratio);
}

int ImgSliderTrack::ClampToAvailable(int pos) const {
    if (pos > available) pos = available;
    if (pos < minimum) pos = minimum;
    return pos;
}

// Leaves position as it is, even when it now lies above the new limit; SetPos(position) brings it
// back within reach.
void ImgSliderTrack::SetAvailable(int limit) {
    if (limit > maximum) limit = maximum;
    if (limit < minimum) limit = minimum;
    available = limit;
}

// Example: a horizontal box at 0, 200 wide, with margin 10 and a thumb of 20 leaves 160 free
// pixels. Position 50 of 0 to 100 puts the left edge at 160 * 0.5 + 10 = 90. An empty range gives
// ratio 0, so the thumb stands at the minimum end.
RECT ImgSliderTrack::ThumbRect(const Box& box, int thumbWidth, int thumbHeight) const {
    const float ratio = Ratio(static_cast<float>(position - minimum), static_cast<float>(maximum - minimum));
    RECT r{};
    if (horizontal) {
        r.left = static_cast<int>(static_cast<float>(box.width - thumbWidth - 2 * margin) * ratio +
                                  static_cast<float>(box.left + margin));
        r.top = box.top + offset + (box.height - thumbHeight) / 2;
    } else {
        // A vertical slider grows upwards.
        const int bottom = static_cast<int>(static_cast<float>(box.top + box.height - margin) -
                                            static_cast<float>(box.height - thumbHeight - 2 * margin) * ratio);
        r.top = bottom - thumbHeight;
        r.left = box.left + offset + (box.width - thumbWidth) / 2;
    }
    r.right = r.left + thumbWidth;
    r.bottom = r.top + thumbHeight;
    return r;
}

// Measures on the whole track between the margins, without taking off the thumb length as
// ThumbRect does. A horizontal box at 0, 200 wide, with margin 10 and 50 of 0 to 100 available
// gives 180 * 0.5 + 10 = 100.
int ImgSliderTrack::UpdateAvailablePixel(const Box& box) {
    const float ratio = Ratio(static_cast<float>(available - minimum), static_cast<float>(maximum - minimum));
    if (horizontal)
        availablePixel = static_cast<int>(static_cast<float>(box.width - 2 * margin) * ratio +
                                          static_cast<float>(box.left + margin));
    else
        availablePixel = static_cast<int>(static_cast<float>(box.height - 2 * margin) * ratio +
                                          static_cast<float>(box.top + margin));
    return availablePixel;
}

// delta counts from the thumb passed in, whose size and place across the track are kept; only the
// edges along the track move.
RECT ImgSliderTrack::Drag(const Box& box, const RECT& thumb, int delta) {
    RECT r = thumb;
    const int thumbWidth = thumb.right - thumb.left;
    const int thumbHeight = thumb.bottom - thumb.top;
    const int length = horizontal ? thumbWidth : thumbHeight;

    // The thumb may go as far as it stands for the available limit, so a drag
    // beyond the limit gives exactly the limit. A horizontal slider runs from
    // the left; a vertical one grows upwards, so its limit bounds the top.
    ImgSliderTrack atLimit = *this;
    atLimit.position = available;
    const RECT limitThumb = atLimit.ThumbRect(box, thumbWidth, thumbHeight);
    int nearEdge = (horizontal ? thumb.left : thumb.top) + delta;
    bool onLimit = false;
    if (horizontal) {
        const int first = box.left + margin;
        if (nearEdge < first) {
            nearEdge = first;
        } else if (nearEdge >= limitThumb.left) {
            // In a box too short for the thumb and both margins the limit can fall before the
            // first place; the first place then wins.
            nearEdge = std::max(limitThumb.left, first);
            onLimit = true;
        }
        r.left = nearEdge;
        r.right = nearEdge + length;
    } else {
        // The top edge of a thumb standing at the minimum, which is the lowest place it may take.
        const int last = box.top + box.height - margin - length;
        if (nearEdge > last) {
            nearEdge = last;
        } else if (nearEdge <= limitThumb.top) {
            nearEdge = std::min(limitThumb.top, last);
            onLimit = true;
        }
        r.top = nearEdge;
        r.bottom = nearEdge + length;
    }

    // The limit is taken directly because pixels are too coarse to give it back. With 160 free
    // pixels, margin 10 and 333 of 0 to 1000 available, the thumb stands at pixel 63, and 53 / 160
    // would yield only 331.
    if (onLimit) {
        position = ClampToAvailable(available);
        return r;
    }
    // The reverse of ThumbRect: with 160 free pixels and margin 10 in a box at 0, a left edge at
    // 90 gives 80 / 160 = 0.5. A vertical thumb is measured from its bottom edge.
    float ratio;
    if (horizontal)
        ratio =
            Ratio(static_cast<float>(r.left - box.left - margin), static_cast<float>(box.width - 2 * margin - length));
    else
        ratio = Ratio(static_cast<float>(box.top + box.height - r.bottom - margin),
                      static_cast<float>(box.height - 2 * margin - length));
    position = ClampToAvailable(PositionFromRatio(ratio));
    return r;
}

bool ImgSliderTrack::TrackClick(const Box& box, const RECT& thumb, POINT point) {
    // A page step of 0 turns track clicks off, and so does an available limit of 0.
    if (pageStep == 0 || available == 0) return false;

    int pos = position;
    // Paging needs a click level with the thumb and between a margin and the thumb; a click
    // elsewhere, or on the thumb itself, is refused and changes nothing.
    if (pageStep >= 0) {
        bool decrease = false;
        bool increase = false;
        if (horizontal) {
            const bool across = point.y >= thumb.top && point.y < thumb.bottom;
            decrease = across && point.x >= box.left + margin && point.x < thumb.left;
            increase = across && point.x >= thumb.right && point.x < box.left + box.width - margin;
        } else {
            const bool across = point.x >= thumb.left && point.x < thumb.right;
            // Below the thumb means less, because a vertical slider grows upwards.
            decrease = across && point.y >= thumb.bottom && point.y < box.top + box.height - margin;
            increase = across && point.y >= box.top + margin && point.y < thumb.top;
        }
        if (decrease)
            pos -= pageStep;
        else if (increase)
            pos += pageStep;
        else
            return false;
    } else {
        // Jump so that the thumb's near edge stands at the click; a vertical
        // slider counts from its bottom.
        const int thumbWidth = thumb.right - thumb.left;
        const int thumbHeight = thumb.bottom - thumb.top;
        float ratio;
        if (horizontal)
            ratio =
                Ratio(static_cast<float>(point.x - margin), static_cast<float>(box.width - 2 * margin - thumbWidth));
        else
            ratio = Ratio(static_cast<float>(box.height - margin - point.y),
                          static_cast<float>(box.height - 2 * margin - thumbHeight));
        pos = PositionFromRatio(ratio);
    }

    // A click that would pass the limit stops one below it: position 98 with step 5 and 100
    // available gives 103, then 99.
    if (pos < minimum)
        pos = minimum;
    else if (pos > available)
        pos = available - 1;
    // Needed when available equals minimum, where available - 1 has just fallen below the range.
    if (pos < minimum) pos = minimum;
    position = pos;
    // Also true when the bounds give the old position back, as for 99 with step 5 and 100
    // available.
    return true;
}
