// The map layer's arithmetic as tables: zoom steps and slider positions, the
// clamped view, fit, hit-test and drawing transforms, the overview's
// rectangle and drag target, pop-up placement, preview spans and play keys.
#include <gtest/gtest.h>

#include "plugins/emap/models/ElementMenu.h"
#include "plugins/emap/models/MapViewMath.h"

using namespace MapViewMath;

namespace {

// Compares edge by edge, since RECT is a plain struct without an equality operator.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(MapViewMathTest, ZoomTableStepsAndSliderPositions) {
    // The entries rise by 1/6 up to 1.0 at index 4 and by 0.4 from there to 3.0. The array holds
    // ten values, so kZoomSteps must not exceed ten.
    const double expected[] = {1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6, 1.0, 1.4, 1.8, 2.2, 2.6, 3.0};
    for (int i = 0; i < kZoomSteps; ++i) EXPECT_NEAR(ZoomTable()[i], expected[i], 1e-9) << i;

    struct Step {
        double zoom;
        int direction;
        int index;
    };
    // The index is -1 when no entry lies in that direction. 0.74 is not in the table: it falls
    // between 2/3 at index 2 and 5/6 at index 3, so a step goes to one of those.
    const Step steps[] = {
        {1.0, +1, 5},  {1.4, +1, 6},  {2.6, +1, 9},      {3.0, +1, -1},  // up from 1 to 3 and stop
        {1.0, -1, 3},  {0.5, -1, 0},  {1.0 / 3, -1, -1},                 // down to 1/3 and stop
        {0.74, +1, 3}, {0.74, -1, 2},                                    // after fit: the entries around it
    };
    for (const Step& step : steps)
        EXPECT_EQ(StepIndex(step.zoom, step.direction), step.index) << step.zoom << " " << step.direction;

    struct Fit {
        double zoom;
        int position;
    };
    // Zoom 1.0 sits in the middle of the slider. Above it the scale is linear: 2.0 is halfway from
    // 1 to 3 and gives 75, halfway from 50 to 100. The smallest zoom gives 1, not 0.
    const Fit fits[] = {{1.0, 50}, {3.0, 100}, {2.0, 75}, {0.74, 30}, {1.0 / 3, 1}, {0.5, 13}};
    for (const Fit& fit : fits) EXPECT_EQ(SliderPosOfZoom(fit.zoom), fit.position) << fit.zoom;

    struct Click {
        int position;
        int last;
        int index;
    };
    // Index i has its stop at 10 * (i + 1). A click between two stops takes the one towards the
    // last position: from 50, a click at 45 goes to the stop at 50 (index 4) and one at 65 to the
    // stop at 60 (index 5). Clicks outside 10 to 100 give -1.
    const Click clicks[] = {{40, 50, 3}, {45, 50, 4}, {60, 50, 5}, {65, 50, 5}, {5, 50, 0}, {0, 50, -1}, {110, 50, -1}};
    for (const Click& click : clicks)
        EXPECT_EQ(SliderClickIndex(click.position, click.last), click.index) << click.position;
    // A drag must land exactly on a stop: 55 lies between two and gives -1, where a click would
    // have picked a neighbour.
    const int drags[][2] = {{10, 0}, {100, 9}, {55, -1}, {0, -1}, {110, -1}};
    for (const auto& drag : drags) EXPECT_EQ(SliderDragIndex(drag[0]), drag[1]) << drag[0];
}

TEST(MapViewMathTest, ClampViewCentresFittingPicturesAndBoundsScrolling) {
    struct Case {
        const char* what;
        SIZE client, picture;
        double zoom;
        POINT scroll;
        POINT expectScroll, expectOffset;
    };
    // Scroll is zero or negative, down to minus the overflow. The centring offset is in picture
    // pixels: at 1/3 the 1200 wide picture shows as 400, leaving 200 on the left, and 200 / (1/3)
    // is 600. At 2.2 the bound is one pixel past the exact overflow, 1760 - 800 = 960.
    const Case cases[] = {
        {"fits: centred, never scrolled", {800, 600}, {400, 300}, 1.0, {-50, -40}, {0, 0}, {200, 150}},
        {"fits at 1/3", {800, 600}, {1200, 900}, 1.0 / 3, {-10, 0}, {0, 0}, {600, 450}},
        {"wider: x bounded, y never scrolled", {800, 600}, {1600, 500}, 1.0, {-2000, -30}, {-800, 0}, {0, 0}},
        {"zoomed: bounded by the zoomed overflow", {800, 600}, {800, 600}, 2.2, {-5000, -5000}, {-961, -721}, {0, 0}},
        {"a positive scroll becomes 0", {800, 600}, {1600, 1200}, 1.0, {30, 20}, {0, 0}, {0, 0}},
        {"inside the range stays", {800, 600}, {1600, 1200}, 1.0, {-300, -100}, {-300, -100}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const View view = ClampView(c.client, c.picture, c.zoom, c.scroll);
        EXPECT_EQ(view.scroll.x, c.expectScroll.x);
        EXPECT_EQ(view.scroll.y, c.expectScroll.y);
        EXPECT_EQ(view.offset.x, c.expectOffset.x);
        EXPECT_EQ(view.offset.y, c.expectOffset.y);
    }
    // At 2.2 the 400 x 300 picture becomes 880 x 660, larger than the view both ways.
    EXPECT_FALSE(PictureExceedsView({800, 600}, {400, 300}, 1.0));
    EXPECT_TRUE(PictureExceedsView({800, 600}, {400, 300}, 2.2));
    // The smaller of the two ratios wins: 800 / 1000 is 0.8 but 600 / 2000 is 0.3. The result is
    // capped at 1, so a small picture is not enlarged.
    EXPECT_DOUBLE_EQ(FitZoom({800, 600}, {1600, 600}), 0.5);
    EXPECT_DOUBLE_EQ(FitZoom({800, 600}, {1000, 2000}), 0.3);
    EXPECT_DOUBLE_EQ(FitZoom({800, 600}, {400, 300}), 1.0);
}

TEST(MapViewMathTest, HitTestAndDrawingTransforms) {
    struct Cursor {
        POINT cursor;
        double zoom;
        POINT scroll;
        POINT expect;
    };
    // Up to zoom 1 the scroll is taken off and the zoom divided out: 100 - (-40) is 140, and 10 /
    // (2/3) is 15.
    const Cursor cursors[] = {
        {{100, 60}, 0.5, {0, 0}, {200, 120}},
        {{100, 60}, 1.0, {-40, -20}, {140, 80}},
        {{100, 60}, 2.2, {-40, -20}, {100, 60}},  // above 1 elements are drawn in device pixels
        {{10, 10}, 2.0 / 3, {0, 0}, {15, 15}},
    };
    for (const Cursor& c : cursors) {
        const POINT p = CursorToDrawing(c.cursor, c.zoom, c.scroll);
        EXPECT_EQ(p.x, c.expect.x) << c.zoom;
        EXPECT_EQ(p.y, c.expect.y) << c.zoom;
    }
    // The left edge is 100 * 0.5 - 10 = 40 and the right 116 * 0.5 - 10 = 48. Above zoom 1 the
    // rectangle is already in device pixels and comes back unchanged.
    EXPECT_TRUE(Same(ScreenRect({100, 50, 116, 66}, 0.5, {-10, -5}), {40, 20, 48, 28}));
    EXPECT_TRUE(Same(ScreenRect({100, 50, 116, 66}, 1.8, {-10, -5}), {100, 50, 116, 66}));
    // Above 1 the origin plus the position lands at zoom x position (plus scroll and centring).
    const POINT origin = ZoomedOrigin({100, 50}, 2.0, {-30, -20}, {800, 600}, {800, 600});
    // An element adds its own position to the origin when it draws, so the origin carries just the
    // rest: (2.0 - 1) * 100 - 30 = 70, and 70 + 100 is the wanted 170.
    EXPECT_EQ(origin.x + 100, 200 - 30);
    EXPECT_EQ(origin.y + 50, 100 - 20);
    const POINT centred = ZoomedOrigin({10, 10}, 1.4, {0, 0}, {800, 600}, {200, 100});
    // The 200 x 100 picture is 280 x 140 at 1.4, so centring adds 260 and 230, and the origin is
    // (264, 234).
    EXPECT_EQ(centred.x, static_cast<int>(0.4 * 10 + (800 - 280) / 2));
    EXPECT_EQ(centred.y, static_cast<int>(0.4 * 10 + (600 - 140) / 2));
}

TEST(MapViewMathTest, OverviewRectangleAndDragTarget) {
    const RECT inner{2, 2, 242, 182};  // a 244 x 184 window less 2 on every side
    struct Case {
        const char* what;
        SIZE layer, picture;
        double zoom;
        POINT scroll;
        RECT expect;
    };
    // Scroll is positive here, unlike in ClampView. At zoom 3 the 720 wide picture measures 2160,
    // so a scroll of 1440 is 1440 / 2160 * 240 = 160 into the inner area, which puts the left edge
    // at 162.
    const Case cases[] = {
        {"whole picture visible: the whole inner area", {800, 600}, {400, 300}, 1.0, {0, 0}, inner},
        {"zoom 3 on a picture as large as the layer: a third", {720, 540}, {720, 540}, 3.0, {0, 0}, {2, 2, 82, 62}},
        {"scrolled to the bottom-right: pushed inside",
         {720, 540},
         {720, 540},
         3.0,
         {1440, 1080},
         {162, 122, 242, 182}},
        {"no picture: the inner area", {720, 540}, {0, 0}, 1.0, {0, 0}, inner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT r = ProjectionViewRect(inner, c.layer, c.picture, c.zoom, c.scroll);
        EXPECT_EQ(r.left, c.expect.left);
        EXPECT_EQ(r.top, c.expect.top);
        EXPECT_EQ(r.right, c.expect.right);
        EXPECT_EQ(r.bottom, c.expect.bottom);
    }
    // Dragged past the bottom-right corner, the rectangle stops at the edge and
    // the layer is sent to the picture's bottom-right part.
    const RECT pushed = PushInside({200, 150, 280, 210}, inner);
    // The rectangle is moved, not cut: it shifts 38 left and 28 up and keeps its 80 x 60 size.
    EXPECT_TRUE(Same(pushed, {162, 122, 242, 182}));
    const POINT target = ProjectionTarget(pushed, inner, {720, 540}, 3.0);
    // The inverse of the projection: (162 - 2) / 240 of the zoomed width 2160 is 1440, and (122 -
    // 2) / 180 of 1620 is 1080.
    EXPECT_EQ(target.x, 1440);
    EXPECT_EQ(target.y, 1080);
    EXPECT_TRUE(Same(PushInside({-5, -7, 75, 53}, inner), {2, 2, 82, 62}));
}

TEST(MapViewMathTest, PopupPlacementFillsTheGridThenCascades) {
    const RECT layer{100, 50, 1020, 670};  // 920 x 620
    SIZE size{0, 0};
    std::vector<RECT> open;
    const RECT first = PlacePopup(layer, open, size);
    // Three pop-ups and four gaps of 5 fill the layer: 3 * 300 + 20 = 920 and 3 * 200 + 20 = 620.
    // The size comes back through the last argument.
    EXPECT_TRUE(Same(first, {105, 55, 405, 255}));
    EXPECT_EQ(size.cx, 300);
    EXPECT_EQ(size.cy, 200);
    open.push_back(first);
    EXPECT_TRUE(Same(PlacePopup(layer, open, size), {410, 55, 710, 255}));
    // Brings the list to nine, a full grid. Places fill row by row, and each call must see the
    // earlier ones in the list to move on.
    for (int i = 1; i < 9; ++i) open.push_back(PlacePopup(layer, open, size));
    EXPECT_TRUE(Same(open[3], {105, 260, 405, 460}));  // second row
    EXPECT_TRUE(Same(open[8], {715, 465, 1015, 665}));
    // Grid full: the cascade, whose first place is the grid's first, then 22 px steps.
    EXPECT_TRUE(Same(PlacePopup(layer, open, size), {127, 77, 427, 277}));
    // A pop-up the operator moved frees its grid place.
    open[4] = {600, 300, 900, 500};
    // The place is free again although the moved pop-up still overlaps it, so what counts is where
    // a pop-up stands, not what it covers.
    EXPECT_TRUE(Same(PlacePopup(layer, open, size), {410, 260, 710, 460}));
    // Small layers keep the smallest pop-up.
    SIZE small{0, 0};
    PlacePopup({0, 0, 300, 300}, {}, small);
    // A third of this layer would be about 93 pixels, below the minimum of 182 x 170.
    EXPECT_EQ(small.cx, 182);
    EXPECT_EQ(small.cy, 170);
}

TEST(MapViewMathTest, PreviewSpansAndPlayKeys) {
    struct Span {
        int begin, end, view, picture;
        POINT expect;
    };
    // The result holds the start in x and the end in y. The element 100 to 116 has its middle at
    // 108, so a view of 200 runs from 8 to 208. Near an end the span is shifted to stay in the
    // picture and keeps its length: 888 to 1088 becomes 800 to 1000.
    const Span spans[] = {
        {100, 116, 400, 300, {0, 300}},      // the picture is smaller than the view
        {100, 116, 200, 1000, {8, 208}},     // centred on the element
        {10, 26, 200, 1000, {0, 200}},       // near the start
        {980, 996, 200, 1000, {800, 1000}},  // near the end
    };
    for (const Span& s : spans) {
        const POINT span = PreviewSpan(s.begin, s.end, s.view, s.picture);
        EXPECT_EQ(span.x, s.expect.x) << s.begin;
        EXPECT_EQ(span.y, s.expect.y) << s.begin;
    }
    // Just the digit after "AV-" changes; the rest of the key is kept.
    EXPECT_EQ(PlayKey("PU00000000000001-AV-0-01", 1), "PU00000000000001-AV-1-01");
    EXPECT_EQ(PlayKey("PU00000000000001-AV-0-01", 8), "PU00000000000001-AV-8-01");
}

TEST(MapViewMathTest, ElementMenuByKindAlarmAndStream) {
    struct Case {
        int kind;
        bool inAlarm;
        int streamKind;
        std::vector<unsigned> ids;
        bool clearGrayed;
        unsigned checked;
    };
    // The clear entry is grayed when the element is not in alarm. Kind 0 alone gets the stream
    // entries, and its stream kind decides which one is checked.
    const Case cases[] = {
        {3, true, -1, {}, false, 0},  // hot spots have no menu
        {2, false, -1, {kMenuClearBlink}, true, 0},
        {1, true, -1, {kMenuClearBlink}, false, 0},
        {0,
         true,
         1,
         {kMenuClearBlink, 0, kMenuStreamMain, kMenuStreamSubFirst, kMenuStreamSubSecond, kMenuStreamAdaptive},
         false,
         kMenuStreamSubFirst},
        {0,
         false,
         8,
         {kMenuClearBlink, 0, kMenuStreamMain, kMenuStreamSubFirst, kMenuStreamSubSecond, kMenuStreamAdaptive},
         true,
         kMenuStreamAdaptive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<ElementMenuItem> items = ElementMenu(c.kind, c.inAlarm, c.streamKind);
        std::vector<unsigned> ids;
        // Stays 0 when no item is checked, which is what the cases without stream entries expect.
        unsigned checked = 0;
        for (const ElementMenuItem& item : items) {
            ids.push_back(item.id);
            if (item.checked) checked = item.id;
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(checked, c.checked);
        if (!items.empty()) {
            EXPECT_EQ(items[0].grayed, c.clearGrayed);
        }
    }
    const unsigned commands[][2] = {
        {kMenuStreamMain, 0}, {kMenuStreamSubFirst, 1}, {kMenuStreamSubSecond, 2}, {kMenuStreamAdaptive, 8}};
    // The way back from a menu command to the stream kind that checks it, such as 8 for the
    // adaptive entry. A command that is no stream choice gives -1.
    for (const auto& command : commands) EXPECT_EQ(StreamKindOfCommand(command[0]), static_cast<int>(command[1]));
    EXPECT_EQ(StreamKindOfCommand(kMenuClearBlink), -1);
}
