// Position and rectangle arithmetic of the slider, the area editor and the
// picture scroll bar; the tiled pictures of a tab view's frame.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "controls/AlphaAreaGeometry.h"
#include "controls/ImgSliderTrack.h"
#include "controls/SkinLook.h"
#include "controls/SkinScrollTrack.h"

namespace {

// Compares all four edges, so a rectangle that keeps its size but lands one pixel off still fails.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The horizontal track shared by the slider tests. With the 20 pixel thumb used below it leaves
// 200 pixels of travel, two for each step of a 0 to 100 range.
ImgSliderTrack::Box SliderBox() { return {0, 0, 220, 20}; }

// SetPos clamps to 0 at the low end and to the available limit at the high end, and SetAvailable
// itself is held to the maximum, which is 100 unless a test changes it. The limit therefore has to
// be raised before a position can take effect.
TEST(ImgSliderTrack, PositionNeverPassesTheAvailableLimit) {
    ImgSliderTrack t;
    t.SetPos(40);
    EXPECT_EQ(t.position, 0) << "default limit 0 allows no position above 0";
    t.SetAvailable(500);
    EXPECT_EQ(t.available, 100);
    t.SetPos(40);
    EXPECT_EQ(t.position, 40);
    t.SetAvailable(30);
    t.SetPos(40);
    EXPECT_EQ(t.position, 30);
    t.SetPos(-3);
    EXPECT_EQ(t.position, 0);
}

TEST(ImgSliderTrack, ThumbPlacementBothOrientations) {
    ImgSliderTrack t;
    t.SetAvailable(100);
    t.SetPos(50);
    // The thumb is 20 wide and 10 high: 50 of 100 over 200 pixels of travel gives left 100, and
    // centring it in the 20 pixel height gives top 5.
    RECT r = t.ThumbRect(SliderBox(), 20, 10);
    EXPECT_TRUE(Same(r, RECT{100, 5, 120, 15}));
    // A margin takes 10 pixels from both ends, so the travel is 180 and the left edge is 10 + 90 =
    // 100 again. The offset moves the thumb across the track, from top 5 to 7.
    t.margin = 10;
    t.offset = 2;
    r = t.ThumbRect(SliderBox(), 20, 10);
    EXPECT_TRUE(Same(r, RECT{100, 7, 120, 17}));

    ImgSliderTrack v;
    v.horizontal = false;
    v.SetAvailable(100);
    v.SetPos(0);
    r = v.ThumbRect({0, 0, 20, 120}, 10, 20);
    EXPECT_TRUE(Same(r, RECT{5, 100, 15, 120})) << "minimum stands at the bottom";
    v.SetPos(100);
    r = v.ThumbRect({0, 0, 20, 120}, 10, 20);
    EXPECT_EQ(r.top, 0);

    // A maximum of 0 would be the divisor when a position is turned into pixels, so this case
    // needs its own answer.
    ImgSliderTrack empty;
    empty.maximum = 0;
    r = empty.ThumbRect(SliderBox(), 20, 10);
    EXPECT_EQ(r.left, 0) << "an empty range places the thumb at the start";
}

// Each drag starts from the rectangle the previous one returned, as in a real mouse drag. The
// margin of 10 leaves the left edge a range of 10 to 190, and those ends must map to exactly 0 and
// 100.
TEST(ImgSliderTrack, DragStopsAtMarginAndLimit) {
    ImgSliderTrack t;
    t.margin = 10;
    t.SetAvailable(100);
    t.UpdateAvailablePixel(SliderBox());
    EXPECT_EQ(t.availablePixel, 210);
    RECT thumb = t.ThumbRect(SliderBox(), 20, 10);

    thumb = t.Drag(SliderBox(), thumb, -50);
    EXPECT_EQ(thumb.left, 10);
    EXPECT_EQ(t.position, 0);

    thumb = t.Drag(SliderBox(), thumb, 500);
    EXPECT_EQ(thumb.right, 210) << "the thumb ends at the track end";
    EXPECT_EQ(t.position, 100) << "a full drag reaches the maximum with a margin too";

    // The limit changes while the thumb stands at the far end, so the next drag has to bring the
    // position back from 100 to 50 although the mouse moves further right.
    t.SetAvailable(50);
    t.UpdateAvailablePixel(SliderBox());
    thumb = t.Drag(SliderBox(), thumb, 500);
    EXPECT_EQ(t.position, 50) << "a drag beyond the limit gives the limit";
}

// A 120 pixel track less the 20 pixel thumb gives 100 pixels of travel, one per step. Top is 100
// at position 0, so the limit of 50 stops the thumb at top 50, and moving up 25 pixels from the
// bottom gives 25.
TEST(ImgSliderTrack, VerticalDragGrowsUpwards) {
    ImgSliderTrack v;
    v.horizontal = false;
    v.SetAvailable(50);
    const ImgSliderTrack::Box box{0, 0, 20, 120};
    RECT thumb = v.ThumbRect(box, 10, 20);
    thumb = v.Drag(box, thumb, -500);
    EXPECT_EQ(v.position, 50);
    EXPECT_EQ(thumb.top, 50);
    thumb = v.Drag(box, thumb, 500);
    EXPECT_EQ(v.position, 0);
    EXPECT_EQ(thumb.bottom, 120);
    thumb = v.Drag(box, thumb, -25);
    EXPECT_EQ(v.position, 25);
}

TEST(ImgSliderTrack, TrackClicks) {
    ImgSliderTrack t;
    RECT thumb{100, 5, 120, 15};
    EXPECT_FALSE(t.TrackClick(SliderBox(), thumb, POINT{10, 8})) << "limit 0: track clicks do nothing";

    t.SetAvailable(80);
    t.SetPos(50);
    // The thumb is computed anew after a page step, because the side of it that was clicked
    // decides the direction. Here it spans 100 to 120, so a click at 10 steps down by 5; then it
    // spans 90 to 110 and a click at 215 steps back up.
    thumb = t.ThumbRect(SliderBox(), 20, 10);
    ASSERT_TRUE(t.TrackClick(SliderBox(), thumb, POINT{10, 8}));
    EXPECT_EQ(t.position, 45);
    thumb = t.ThumbRect(SliderBox(), 20, 10);
    ASSERT_TRUE(t.TrackClick(SliderBox(), thumb, POINT{215, 8}));
    EXPECT_EQ(t.position, 50);
    EXPECT_FALSE(t.TrackClick(SliderBox(), thumb, POINT{10, 1})) << "outside the thumb's band";

    // A page step of -1 switches from stepping to jumping to the clicked place.
    t.pageStep = -1;
    ASSERT_TRUE(t.TrackClick(SliderBox(), thumb, POINT{0, 8}));
    EXPECT_EQ(t.position, 0) << "jump to the track's left end";
    ASSERT_TRUE(t.TrackClick(SliderBox(), thumb, POINT{200, 8}));
    EXPECT_EQ(t.position, 79) << "beyond the limit gives the limit minus 1";

    ImgSliderTrack v;
    v.horizontal = false;
    v.pageStep = -1;
    v.SetAvailable(100);
    ImgSliderTrack::Box vbox{0, 0, 20, 120};
    RECT vthumb = v.ThumbRect(vbox, 10, 20);
    // The click at y 30 is 90 pixels above the bottom, and with 100 pixels of thumb travel that
    // makes position 90. Its x of 8 lies within the thumb's band of 5 to 15.
    ASSERT_TRUE(v.TrackClick(vbox, vthumb, POINT{8, 30}));
    EXPECT_EQ(v.position, 90) << "a vertical slider grows upwards";
}

// The flag picks the direction: true scales from the first size to the second, false scales back.
// 704 by 576 to 352 by 288 halves every edge, and the even numbers let the way back restore the
// rectangle exactly. A zero size on the dividing side leaves the rectangle unchanged.
TEST(AlphaAreaGeometry, ScaleRoundTrip) {
    RECT r{100, 100, 300, 200};
    AlphaAreaGeometry::ScaleRect(r, true, 704, 576, 352, 288);
    EXPECT_TRUE(Same(r, RECT{50, 50, 150, 100}));
    AlphaAreaGeometry::ScaleRect(r, false, 704, 576, 352, 288);
    EXPECT_TRUE(Same(r, RECT{100, 100, 300, 200}));

    RECT same{1, 2, 3, 4};
    AlphaAreaGeometry::ScaleRect(same, true, 0, 0, 352, 288);
    EXPECT_TRUE(Same(same, RECT{1, 2, 3, 4}));
    AlphaAreaGeometry::ScaleRect(same, false, 704, 576, 0, 0);
    EXPECT_TRUE(Same(same, RECT{1, 2, 3, 4})) << "a collapsed window does not divide by zero";
}

// Clamping moves a rectangle that fits and keeps its size: left -10 becomes 0 and right 40 becomes
// 50. One larger than the client area cannot be moved inside and is cut to it.
TEST(AlphaAreaGeometry, ClampAndShift) {
    const RECT client{0, 0, 352, 288};
    struct Case {
        RECT in;
        RECT out;
    } cases[] = {
        {{-10, 5, 40, 25}, {0, 5, 50, 25}},
        {{340, 280, 380, 300}, {312, 268, 352, 288}},
        {{-50, -50, 500, 400}, {0, 0, 352, 288}},
        {{10, 10, 20, 20}, {10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        RECT r = c.in;
        AlphaAreaGeometry::ClampToClient(r, client);
        EXPECT_TRUE(Same(r, c.out)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }

    RECT moved{330, 10, 380, 40};
    AlphaAreaGeometry::ShiftInside(moved, 352, 288);
    EXPECT_TRUE(Same(moved, RECT{302, 10, 352, 40})) << "stops at the right edge, keeps its size";

    // The two corners may come in any order, and points outside are cut at the edge rather than
    // shifted: x from -5 to 100 becomes 0 to 100, y from 80 to 400 becomes 80 to 288.
    RECT drawn = AlphaAreaGeometry::DrawnRect(POINT{100, 80}, POINT{-5, 400}, 352, 288);
    EXPECT_TRUE(Same(drawn, RECT{0, 80, 100, 288}));
}

// The bar of 200 less two arrows of 16 and a thumb of 20 leaves 148 pixels of travel. The limit is
// also 148, so one position is one pixel and the numbers can be read directly.
TEST(SkinScrollTrack, ThumbAndDrag) {
    SkinScrollTrack t;
    t.barLength = 200;
    t.firstArrowLength = 16;
    t.secondArrowLength = 16;
    t.thumbLength = 20;
    t.limit = 148;
    t.position = 74;
    t.UpdateThumb();
    EXPECT_EQ(t.thumbPos, 16 + 74);
    EXPECT_EQ(t.HitTest(5), SkinScrollTrack::Piece::FirstArrow);
    EXPECT_EQ(t.HitTest(195), SkinScrollTrack::Piece::SecondArrow);
    EXPECT_EQ(t.HitTest(95), SkinScrollTrack::Piece::Thumb);
    EXPECT_EQ(t.HitTest(40), SkinScrollTrack::Piece::Channel);

    // The thumb is centred on the mouse: 50 less half of 20 puts it at 40, which is 24 past the
    // first arrow.
    EXPECT_EQ(t.DragTo(50), 24);
    EXPECT_EQ(t.thumbPos, 40);
    t.DragTo(500);
    EXPECT_EQ(t.thumbPos, 200 - 16 - 20) << "kept between the arrows";

    t.limit = 0;
    t.UpdateThumb();
    EXPECT_FALSE(t.ThumbShown());
    EXPECT_EQ(t.HitTest(100), SkinScrollTrack::Piece::Channel);
    // The answer is still the 74 set at the top, so the drags before returned new positions
    // without storing them in the track.
    EXPECT_EQ(t.DragTo(100), 74) << "no limit, no movement";
}

// The tab views' frame: the band along the top, the bar tiled to the right
// edge (its last tile cut there), the line over the bar's foot; the middle untouched.
TEST(SkinLook, TabViewFrameLiesAlongTheEdgesOfTheView) {
    // The 7 by 5 bar lies at the foot of the 30 by 40 view, in rows 35 to 39. Five tiles are
    // needed, and the last one, starting at 28, has room for two columns.
    QImage bar(7, 5, QImage::Format_RGB32);
    bar.fill(QColor(0, 0, 200));
    bar.setPixelColor(0, 0, QColor(200, 0, 0));  // marks where each tile starts
    QImage view(30, 40, QImage::Format_RGB32);
    view.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&view);
        PaintTabViewFrame(painter, view.size(), bar, QColor(0, 200, 0), 3, 2);
    }
    EXPECT_EQ(view.pixelColor(29, 2), QColor(0, 200, 0)) << "top band";
    EXPECT_EQ(view.pixelColor(29, 3), QColor(Qt::white)) << "below the band";
    EXPECT_EQ(view.pixelColor(15, 34), QColor(Qt::white)) << "above the bar";
    for (int x : {0, 7, 14, 21, 28}) EXPECT_EQ(view.pixelColor(x, 35), QColor(200, 0, 0)) << "a tile starts at " << x;
    EXPECT_EQ(view.pixelColor(29, 37), QColor(0, 0, 200)) << "the last tile reaches the right edge";
    EXPECT_EQ(view.pixelColor(29, 38), QColor(0, 200, 0)) << "the line over the bar's foot";

    // A missing bar picture draws no bar (and never loops).
    view.fill(Qt::white);
    {
        QPainter painter(&view);
        // Band and line heights are 0 here, so any colour in the old bar rows could come from the
        // bar alone.
        PaintTabViewFrame(painter, view.size(), QImage(), QColor(0, 200, 0), 0, 0);
    }
    EXPECT_EQ(view.pixelColor(15, 37), QColor(Qt::white));
}

}  // namespace
