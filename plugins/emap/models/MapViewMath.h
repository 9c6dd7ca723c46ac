#pragma once
// The map layer's arithmetic, free of windows: the zoom table and the slider
// positions, the clamped view, the hit-test and drawing transforms, the
// overview's rectangle and drag target, pop-up placement and the preview's
// window of the picture. Sizes are client sizes with the origin at (0, 0).
#include <array>
#include <string>
#include <vector>

#include "common/WinTypes.h"

namespace MapViewMath {

constexpr double kZoomMin = 1.0 / 3.0;
constexpr double kZoomMax = 3.0;
constexpr int kZoomSteps = 10;

// 1/3, 0.5, 2/3, 5/6, 1.0, 1.4, 1.8, 2.2, 2.6, 3.0; entry i is slider position 10 (i + 1).
const std::array<double, kZoomSteps>& ZoomTable();
// The table entry of a zoom step from `zoom`: the first above it (+1) or the
// last below it (-1); -1 when there is none.
int StepIndex(double zoom, int direction);
// The slider position of a zoom between table entries (after "fit").
int SliderPosOfZoom(double zoom);
// A click on the track moved the thumb to `position`: the table index, or -1.
int SliderClickIndex(int position, int lastSliderPos);
// The thumb dragged to `position`: the table index when it sits on an entry, or -1.
int SliderDragIndex(int position);

// The visible size in picture pixels at `zoom`.
SIZE VisibleSize(SIZE client, double zoom);
bool PictureExceedsView(SIZE client, SIZE picture, double zoom);

struct View {
    POINT scroll;  // where the picture's top-left lies, device pixels, never positive
    POINT offset;  // centring offset in picture pixels, when the whole picture fits
};
View ClampView(SIZE client, SIZE picture, double zoom, POINT scroll);
// The zoom that fits the whole picture into the client (never above 1).
double FitZoom(SIZE client, SIZE picture);

// A client point in the units elements were last drawn in.
POINT CursorToDrawing(POINT cursor, double zoom, POINT scroll);
// An element's last-drawn rectangle in client pixels.
RECT ScreenRect(RECT drawn, double zoom, POINT scroll);
// The origin an element is drawn at above zoom 1, so it lands at zoom x position.
POINT ZoomedOrigin(POINT position, double zoom, POINT scroll, SIZE client, SIZE picture);

// The overview: the rectangle marking the layer's view inside `inner`
// (`scroll` as absolute values), and the picture point (layer device pixels)
// that a dragged rectangle shows at the layer's top-left.
RECT ProjectionViewRect(RECT inner, SIZE layer, SIZE picture, double zoom, POINT scroll);
RECT PushInside(RECT candidate, RECT inner);
POINT ProjectionTarget(RECT view, RECT inner, SIZE picture, double zoom);

// Where the next video pop-up goes on a layer of window rectangle `layer`:
// the 3 x 3 grid first, then a diagonal cascade, else the top-left place.
// An empty `open` sets the pop-up size from the layer first.
RECT PlacePopup(RECT layer, const std::vector<RECT>& open, SIZE& popupSize);

// The part of a picture `pictureLength` long that a preview `viewLength`
// long shows around an element from `begin` to `end`: (first, last + 1).
POINT PreviewSpan(int begin, int end, int viewLength, int pictureLength);

// The play key of a channel at a stream kind: the GU id's first 19
// characters, the kind, its last two characters.
std::string PlayKey(const std::string& guId, int streamKind);

}  // namespace MapViewMath
