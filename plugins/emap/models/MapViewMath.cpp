/*
 * Works out where the map picture, its elements, the overview's marker and the video pop-ups lie,
 * from client size, zoom and scroll. The functions share no changing state; PlacePopup alone also
 * writes to an argument, the pop-up size that its later calls read back. Zoom 1 is the dividing
 * line: up to it, cursor points and element rectangles are converted by scale and scroll, while
 * above it they pass through unchanged and ZoomedOrigin supplies the drawing origin.
 * ProjectionViewRect and ProjectionTarget map in opposite directions between the layer and the
 * overview.
 */
#include "plugins/emap/models/MapViewMath.h"

#include <cstdio>

#include "common/GuIdField.h"

namespace {

// Moves the span [low, high], `length` long, back inside [lowest, highest]:
// past the low edge it starts there, past the high edge it ends there.
void SlideInside(int32_t& low, int32_t& high, double length, int32_t lowest, int32_t highest) {
    if (low < lowest) {
        low = lowest;
        high = static_cast<int32_t>(length + lowest);
    }
    // This check comes second, so it wins when the span is longer than the range: the high edge
    // meets `highest` and `low` falls below `lowest`. Both edges hold only for a length of at most
    // highest - lowest.
    if (high > highest) {
        high = highest;
        low = static_cast<int32_t>(highest - length);
    }
}

}  // namespace

namespace MapViewMath {

const std::array<double, kZoomSteps>& ZoomTable() {
    static const std::array<double, kZoomSteps> table = [] {
        const double below = (1.0 - kZoomMin) / 4;
        const double above = (kZoomMax - 1.0) / 5;
        std::array<double, kZoomSteps> entries{};
        entries[0] = kZoomMin;
        for (int i = 1; i <= 3; ++i) entries[i] = kZoomMin + i * below;
        // The two ends and 1.0 are assigned rather than computed, so comparisons such as zoom > 1
        // meet exact values. The steps between are 1/6 below 1 and 0.4 above it.
        entries[4] = 1.0;
        for (int i = 1; i <= 4; ++i) entries[4 + i] = 1.0 + i * above;
        entries[9] = kZoomMax;
        return entries;
    }();
    return table;
}

// The comparison is strict, so a zoom that sits on an entry moves to its neighbour: from 1.0 up
// gives index 5, and from a fitted 0.7 down gives index 2.
int StepIndex(double zoom, int direction) {
    const auto& table = ZoomTable();
    if (direction > 0) {
        for (int i = 0; i < kZoomSteps; ++i)
            if (table[i] > zoom) return i;
        return -1;
    }
    for (int i = kZoomSteps - 1; i >= 0; --i)
        if (table[i] < zoom) return i;
    return -1;
}

// Zooms from 1/3 up to 1 spread over positions 1 to 50, those above 1 over 51 to 100. Adding
// 0.999999 before the cut rounds up: 0.5 gives 12.25 + 0.999999, so 13.
int SliderPosOfZoom(double zoom) {
    if (zoom > 1) return static_cast<int>((zoom - 1 + 0.000001) / ((kZoomMax - 1) / 49) + 0.999999 + 50);
    if (zoom < 1) return static_cast<int>((zoom - kZoomMin + 0.000001) / ((1 - kZoomMin) / 49) + 0.999999);
    return 50;
}

// Rounds back towards the side the thumb came from. From 50, a click landing on 57 or 43 stays at
// index 4, while 60 gives 5 and 40 gives 3.
int SliderClickIndex(int position, int lastSliderPos) {
    const int index = position < lastSliderPos ? (position + 9) / 10 - 1 : position / 10 - 1;
    return index >= 0 && index < kZoomSteps ? index : -1;
}

int SliderDragIndex(int position) {
    if (position % 10 != 0 || position < 10 || position > 100) return -1;
    return position / 10 - 1;
}

SIZE VisibleSize(SIZE client, double zoom) {
    return {static_cast<int32_t>(client.cx / zoom), static_cast<int32_t>(client.cy / zoom)};
}

bool PictureExceedsView(SIZE client, SIZE picture, double zoom) {
    const SIZE visible = VisibleSize(client, zoom);
    return visible.cx < picture.cx || visible.cy < picture.cy;
}

View ClampView(SIZE client, SIZE picture, double zoom, POINT scroll) {
    const SIZE visible = VisibleSize(client, zoom);
    View view{scroll, {0, 0}};
    // Centring needs both axes to fit. An 800 x 600 client at zoom 1 with a 400 x 300 picture gets
    // the offset (200, 150) and no scroll.
    if (visible.cx >= picture.cx && visible.cy >= picture.cy) {
        view.offset = {(visible.cx - picture.cx) / 2, (visible.cy - picture.cy) / 2};
        view.scroll = {0, 0};
    }
    // When the picture does not fit, the offset is still 0, so this removes a positive scroll that
    // would leave a gap at the top or left.
    if (view.scroll.x > view.offset.x) view.scroll.x = 0;
    if (view.scroll.y > view.offset.y) view.scroll.y = 0;
    auto limit = [zoom](int32_t& value, int32_t visibleLength, int32_t pictureLength) {
        if (visibleLength < pictureLength) {
            // The furthest scroll that still fills the view: 400 visible of 2000 picture pixels at
            // zoom 2 allow down to -3200 device pixels.
            const int32_t lowest = static_cast<int32_t>((visibleLength - pictureLength) * zoom);
            if (value < lowest) value = lowest;
        } else if (value < 0) {
            value = 0;
        }
    };
    limit(view.scroll.x, visible.cx, picture.cx);
    limit(view.scroll.y, visible.cy, picture.cy);
    return view;
}

double FitZoom(SIZE client, SIZE picture) {
    double zoom = 1;
    // An empty picture side is skipped, which also avoids dividing by zero. The smaller ratio
    // wins: 800 x 600 for a 1600 x 2400 picture gives 0.25.
    if (picture.cx > 0 && client.cx < picture.cx) zoom = static_cast<double>(client.cx) / picture.cx;
    if (picture.cy > 0 && client.cy < picture.cy) {
        const double vertical = static_cast<double>(client.cy) / picture.cy;
        if (vertical < zoom) zoom = vertical;
    }
    return zoom;
}

POINT CursorToDrawing(POINT cursor, double zoom, POINT scroll) {
    if (zoom > 1) return cursor;
    return {static_cast<int32_t>((cursor.x - scroll.x) / zoom), static_cast<int32_t>((cursor.y - scroll.y) / zoom)};
}

RECT ScreenRect(RECT drawn, double zoom, POINT scroll) {
    if (zoom > 1) return drawn;
    auto scale = [zoom](int32_t value) { return static_cast<int32_t>(value * zoom); };
    return {scale(drawn.left) + scroll.x, scale(drawn.top) + scroll.y, scale(drawn.right) + scroll.x,
            scale(drawn.bottom) + scroll.y};
}

POINT ZoomedOrigin(POINT position, double zoom, POINT scroll, SIZE client, SIZE picture) {
    int32_t cx = static_cast<int32_t>((client.cx - picture.cx * zoom) * 0.5);
    int32_t cy = static_cast<int32_t>((client.cy - picture.cy * zoom) * 0.5);
    // One axis that overflows cancels the centring of both, matching ClampView, which centres only
    // a picture that fits whole.
    if (cx < 0 || cy < 0) cx = cy = 0;
    // With position 100, zoom 2, scroll -50 and no centring the origin is 50; the element's own
    // 100 added to it gives 150, which is 2 x 100 - 50.
    return {static_cast<int32_t>((zoom - 1) * position.x + scroll.x + cx),
            static_cast<int32_t>((zoom - 1) * position.y + scroll.y + cy)};
}

RECT ProjectionViewRect(RECT inner, SIZE layer, SIZE picture, double zoom, POINT scroll) {
    if (picture.cx <= 0 || picture.cy <= 0 || zoom <= 0) return inner;
    const double iw = inner.right - inner.left;
    const double ih = inner.bottom - inner.top;
    double vw = iw * layer.cx / (zoom * picture.cx);
    double vh = ih * layer.cy / (zoom * picture.cy);
    // Capping the size at the frame is what lets SlideInside keep both edges within it.
    if (vw > iw) vw = iw;
    if (vh > ih) vh = ih;
    RECT view;
    // For a frame 200 wide, a layer of 800, a picture of 1600, zoom 1 and scroll 400, the marker
    // is 100 wide and runs from 50 to 150; ProjectionTarget turns that 50 back into 400.
    view.left = static_cast<int32_t>(iw * (scroll.x / zoom / picture.cx) + 0.5 + inner.left);
    view.top = static_cast<int32_t>(ih * (scroll.y / zoom / picture.cy) + 0.5 + inner.top);
    view.right = static_cast<int32_t>(vw + view.left + 0.5);
    view.bottom = static_cast<int32_t>(vh + view.top + 0.5);
    SlideInside(view.left, view.right, vw, inner.left, inner.right);
    SlideInside(view.top, view.bottom, vh, inner.top, inner.bottom);
    return view;
}

RECT PushInside(RECT candidate, RECT inner) {
    const int32_t width = candidate.right - candidate.left;
    const int32_t height = candidate.bottom - candidate.top;
    SlideInside(candidate.left, candidate.right, width, inner.left, inner.right);
    SlideInside(candidate.top, candidate.bottom, height, inner.top, inner.bottom);
    return candidate;
}

POINT ProjectionTarget(RECT view, RECT inner, SIZE picture, double zoom) {
    const double iw = inner.right - inner.left;
    const double ih = inner.bottom - inner.top;
    if (iw <= 0 || ih <= 0) return {0, 0};
    return {static_cast<int32_t>((view.left - inner.left) / iw * picture.cx * zoom + 0.5),
            static_cast<int32_t>((view.top - inner.top) / ih * picture.cy * zoom + 0.5)};
}

RECT PlacePopup(RECT layer, const std::vector<RECT>& open, SIZE& popupSize) {
    if (open.empty()) {
        // The 20 is four gaps of 5 around three columns: a layer 920 wide gives pop-ups of 300.
        popupSize.cx = (layer.right - layer.left - 20) / 3;
        popupSize.cy = (layer.bottom - layer.top - 20) / 3;
        if (popupSize.cx < 182) popupSize.cx = 182;
        if (popupSize.cy < 170) popupSize.cy = 170;
        return {layer.left + 5, layer.top + 5, layer.left + 5 + popupSize.cx, layer.top + 5 + popupSize.cy};
    }
    const int32_t w = popupSize.cx;
    const int32_t h = popupSize.cy;
    auto at = [w, h](int32_t x, int32_t y) { return RECT{x, y, x + w, y + h}; };
    // A place counts as taken only when all four edges match, so a pop-up that was moved or
    // resized frees its cell.
    auto taken = [&open](const RECT& candidate) {
        for (const RECT& r : open)
            if (r.left == candidate.left && r.top == candidate.top && r.right == candidate.right &&
                r.bottom == candidate.bottom)
                return true;
        return false;
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const RECT candidate = at(layer.left + 5 + column * (w + 5), layer.top + 5 + row * (h + 5));
            if (!taken(candidate)) return candidate;
        }
    // Steps of 22 pixels down the diagonal cover about three pop-up heights; a height of 170 gives
    // 23 tries.
    for (int i = 0; i < (3 * h) / 22; ++i) {
        const RECT candidate = at(layer.left + 5 + 22 * i, layer.top + 5 + 22 * i);
        if (!taken(candidate)) return candidate;
    }
    return at(layer.left + 5, layer.top + 5);
}

POINT PreviewSpan(int begin, int end, int viewLength, int pictureLength) {
    if (viewLength >= pictureLength) return {0, pictureLength};
    const int centre = (begin + end) / 2;
    int first = centre < viewLength / 2 ? 0 : centre - viewLength / 2;
    int last = first + viewLength;
    // Near the far end the window is moved back, not shortened: an element at 380 to 400 in a
    // picture of 400 with a view of 100 gives 300 to 400.
    if (last > pictureLength) {
        last = pictureLength;
        first = pictureLength - viewLength;
    }
    return {first, last};
}

std::string PlayKey(const std::string& guId, int streamKind) {
    char key[96];
    std::snprintf(key, sizeof key, "%s-%d-%s", GetGuIdField(guId, kGuIdStreamBase).c_str(), streamKind,
                  GetGuIdField(guId, kGuIdChannelNo).c_str());
    return key;
}

}  // namespace MapViewMath
