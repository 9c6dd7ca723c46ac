// libvshow: cards painting into offscreen widgets, rate-mode rectangles,
// zoom, overlay drawing and bitmap captures against ffmpeg's own conversion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "TestMedia.h"
#include "display/RateMode.h"
#include "display/VShow.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"

namespace {

// One row of the rate-mode table: the window's size, the mode, the picture's size and the
// rectangle that must come out, in window coordinates.
struct RateCase {
    int width, height, mode, pictureWidth, pictureHeight;
    RECT expected;
};

class RateModeTable : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateModeTable, Destination) {
    const RateCase c = GetParam();
    // The window starts at (0, 0), so the expected left and top are directly the widths of the
    // bands.
    RECT r = FitRateMode(RECT{0, 0, c.width, c.height}, c.mode, c.pictureWidth, c.pictureHeight);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
}

// The bands are truncated and taken off both sides, so the drawn size may be a pixel more than the
// exact one. Mode 1, 640 x 480 in 800 x 400: 400 * 4 / 3 = 533, (800 - 533) / 2 = 133, which gives
// 133 to 667, a width of 534. Mode 1, 1920 x 1080 in 640 x 720: 640 * 9 / 16 = 360, which leaves
// 180 above and below.
INSTANTIATE_TEST_SUITE_P(
    Modes, RateModeTable,
    ::testing::Values(RateCase{1000, 500, 0, 352, 288, {0, 0, 1000, 500}},
                      RateCase{1000, 500, 2, 352, 288, {167, 0, 833, 500}},  // 4:3 in a wide window
                      RateCase{400, 400, 3, 352, 288, {0, 87, 400, 313}},    // 16:9: 175 / 2 truncated
                      RateCase{400, 400, 2, 352, 288, {0, 50, 400, 350}},
                      RateCase{704, 576, 1, 352, 288, {0, 0, 704, 576}},  // the picture's own aspect: no bands
                      RateCase{800, 400, 1, 640, 480, {133, 0, 667, 400}},
                      RateCase{640, 720, 1, 1920, 1080, {0, 180, 640, 540}},
                      RateCase{640, 480, 7, 1920, 1080, {0, 0, 640, 480}}));  // unknown mode fills

// A planar 4:2:0 picture of four coloured quadrants.
struct Yuv {
    // Both must be even. With an odd width the last even column has a chroma index equal to width
    // / 2, one past its row, and Quadrants would write outside the planes on the last row.
    int width, height;
    Bytes y, u, v;
    // The planes have no padding: 320 x 240 gives 76800 luma bytes and 19200 for each chroma
    // plane. `v` takes its size from `u`, which works because `u` is declared, and so initialised,
    // before it.
    Yuv(int w, int h) : width(w), height(h), y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size()) {}
    void Quadrants() {
        const uint8_t colours[4][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {210, 16, 146}};
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x) {
                // The lower half adds 2 and the right half adds 1, so 0 is top left, 1 top right,
                // 2 bottom left and 3 bottom right. QuadrantColour uses the same numbering.
                const uint8_t* c = colours[(row >= height / 2) * 2 + (x >= width / 2)];
                y[size_t(row) * width + x] = c[0];
                // One chroma sample serves a block of 2 x 2 pixels and is taken from the block's
                // top-left pixel, so each is written once.
                if (row % 2 == 0 && x % 2 == 0) {
                    u[size_t(row / 2) * (width / 2) + x / 2] = c[1];
                    v[size_t(row / 2) * (width / 2) + x / 2] = c[2];
                }
            }
    }
};

// Expected RGB of one of Quadrants' colours (BT.601, limited range).
QColor QuadrantColour(int index) {
    // The same table as in Yuv::Quadrants. Change both together, or the painted pictures no longer
    // match the expected colours.
    const double yuv[4][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {210, 16, 146}};
    auto clamp = [](double x) { return std::lround(std::fmin(255, std::fmax(0, x))); };
    // Luma is stretched from 16..235 and chroma centred on 128. For index 0: Y = 1.164 * 65 = 75.7
    // and V = 112, so red is 75.7 + 1.596 * 112 = 254, while green and blue come out just below 0
    // and are clamped. The four colours are close to pure red, green, blue and yellow, far enough
    // apart for Near to tell them from each other.
    double Y = 1.164 * (yuv[index][0] - 16), U = yuv[index][1] - 128, V = yuv[index][2] - 128;
    return QColor(int(clamp(Y + 1.596 * V)), int(clamp(Y - 0.392 * U - 0.813 * V)), int(clamp(Y + 2.017 * U)));
}

// Compares channel by channel, so an error in one channel is not hidden by the others. The
// tolerance leaves room for rounding in integer conversions; alpha is not looked at.
bool Near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Gives each test a shown 400 x 300 widget, its handle and a 320 x 240 picture of four colours. A
// test makes its own card and leaves it in m_card, which TearDown closes.
class VShowCard : public ::testing::Test {
protected:
    void SetUp() override {
        m_widget.resize(400, 300);
        m_widget.setAutoFillBackground(true);
        QPalette palette = m_widget.palette();
        // White is neither the black of the bands nor one of the quadrant colours, so a test can
        // tell when the widget has painted itself.
        palette.setColor(QPalette::Window, Qt::white);
        m_widget.setPalette(palette);
        m_widget.show();
        m_window = WindowHandle(&m_widget);
        m_picture.Quadrants();
    }
    // Runs even when an ASSERT ends the test early, and while m_widget still exists. A test that
    // closes its card itself must set m_card to null, or the card would be closed twice here.
    void TearDown() override {
        if (m_card != nullptr) CloseCard(m_card);
    }

    // What the widget shows once every queued repaint has run.
    QImage Shown() {
        // Messages posted to the user-interface thread run first, since they may ask for repaints;
        // the Qt events that result are then handled by processEvents.
        DispatchPending();
        QCoreApplication::processEvents();
        // grab() has the widget paint itself into a pixmap, so this reads a fresh paint of the
        // whole widget and not what an earlier one left in the window.
        return m_widget.grab().toImage();
    }

    // The client rectangle is read from the widget at each call, so after a resize the next
    // picture is laid out for the new size. The source rectangle is the whole picture.
    int32_t FillPicture(IVideoShow* card, const Yuv& p) {
        RECT client{0, 0, m_widget.width(), m_widget.height()}, source{0, 0, p.width, p.height};
        return FillCardYUV(card, p.y.data(), p.u.data(), p.v.data(), &client, &source);
    }

    QWidget m_widget;
    HWND m_window = nullptr;
    // Has the 4:3 shape of the 400 x 300 widget, so filling the window scales both directions by
    // 1.25 and the quadrants meet at (200, 150).
    Yuv m_picture{320, 240};
    IVideoShow* m_card = nullptr;
};

TEST_F(VShowCard, PaintsThePictureWithBlackBandsByRateMode) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    ASSERT_NE(m_card, nullptr);
    EXPECT_EQ(SetRateMode(m_card, VSHOW_RATE_16_9), 0);
    EXPECT_EQ(GetRateMode(m_card), VSHOW_RATE_16_9);
    ASSERT_EQ(FillPicture(m_card, m_picture), 0);
    // The picture covers rows 37 to 262, so rows 10 and 290 lie in the bands, and rows 60 and 240
    // lie in the upper and lower quadrants.
    QImage shown = Shown();
    // 16:9 in 400 x 300: 400 x 225, bands of 37 above and below.
    EXPECT_EQ(shown.pixelColor(200, 10), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(200, 290), QColor(Qt::black));
    EXPECT_TRUE(Near(shown.pixelColor(50, 60), QuadrantColour(0))) << shown.pixelColor(50, 60).name().toStdString();
    EXPECT_TRUE(Near(shown.pixelColor(350, 60), QuadrantColour(1)));
    EXPECT_TRUE(Near(shown.pixelColor(50, 240), QuadrantColour(2)));
    EXPECT_TRUE(Near(shown.pixelColor(350, 240), QuadrantColour(3)));

    // The window grows: the picture follows at the new size.
    m_widget.resize(600, 300);
    // The picture is given again after the resize, because FillPicture passes the new client size
    // along with it.
    ASSERT_EQ(FillPicture(m_card, m_picture), 0);
    shown = Shown();
    // 300 * 16 / 9 = 533, which leaves (600 - 533) / 2 = 33 on each side: column 20 is in the band
    // and column 100 in the picture.
    EXPECT_EQ(shown.pixelColor(20, 150), QColor(Qt::black));  // 16:9 of 600 x 300 is 533 wide
    EXPECT_TRUE(Near(shown.pixelColor(100, 100), QuadrantColour(0)));
}

TEST_F(VShowCard, DigitalZoomShowsTheRectangleOverTheWholeDestination) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    // Exactly the top-left quadrant of the 320 x 240 picture, so one colour must reach all four
    // corners and the centre. Any other colour there means that the zoom rectangle was ignored or
    // misplaced.
    RECT quarter{0, 0, 160, 120};
    SetDigitalZoom(m_card, &quarter);
    FillPicture(m_card, m_picture);
    QImage shown = Shown();
    for (QPoint at : {QPoint(5, 5), QPoint(395, 5), QPoint(5, 295), QPoint(395, 295), QPoint(200, 150)})
        EXPECT_TRUE(Near(shown.pixelColor(at), QuadrantColour(0))) << at.x() << "," << at.y();
    // A null rectangle ends the zoom: the bottom-right corner gets the fourth colour back.
    SetDigitalZoom(m_card, nullptr);
    FillPicture(m_card, m_picture);
    EXPECT_TRUE(Near(Shown().pixelColor(395, 295), QuadrantColour(3)));
}

TEST_F(VShowCard, OverlayCallbackDrawsInPictureCoordinates) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    struct Overlay {
        RECT seen{};
        static int32_t Draw(QPainter* painter, const RECT* picture, void* user) {
            // The callback is a plain function, so the test's object comes back through the user
            // pointer. The rectangle is kept to be checked after the paint.
            static_cast<Overlay*>(user)->seen = *picture;
            // The top-right quarter in picture coordinates: columns 160 to 319 and rows 0 to 119.
            // Scaled by 1.25 to the window, that is columns 200 to 399 and rows 0 to 149, where
            // (300, 50) lies.
            painter->fillRect(QRect(picture->right / 2, 0, picture->right / 2, picture->bottom / 2), Qt::green);
            return 1;
        }
    } overlay;
    SetCardSurfaceDC_CB(m_card, &Overlay::Draw, &overlay);
    FillPicture(m_card, m_picture);
    QImage shown = Shown();
    EXPECT_EQ(overlay.seen.right, 320);
    EXPECT_EQ(overlay.seen.bottom, 240);
    EXPECT_EQ(shown.pixelColor(300, 50), QColor(Qt::green));  // top-right quarter of the window
    EXPECT_TRUE(Near(shown.pixelColor(50, 50), QuadrantColour(0)));
}

// A hidden cell (a layout showing one zoomed cell hides the others) costs no
// conversion; a capture is still written from its next picture.
TEST_F(VShowCard, HiddenWindowsPicturesAreNotConverted) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    struct Overlay {
        // Counts the overlay calls. The overlay is drawn once for each converted picture, so the
        // count stands for the number of conversions.
        int drawn = 0;
        static int32_t Draw(QPainter*, const RECT*, void* user) {
            ++static_cast<Overlay*>(user)->drawn;
            return 1;
        }
    } overlay;
    SetCardSurfaceDC_CB(m_card, &Overlay::Draw, &overlay);
    ASSERT_EQ(FillPicture(m_card, m_picture), 0);
    EXPECT_EQ(overlay.drawn, 1);
    m_widget.hide();
    TempFolder folder("vshowhidden");
    const std::string bmp = folder.File("hidden.bmp");
    // Asked for while the window is hidden: the fill below must write the file and still leave the
    // overlay count at 1.
    CaptureVideo(m_card, bmp.c_str());
    EXPECT_EQ(FillPicture(m_card, m_picture), 0);
    EXPECT_EQ(overlay.drawn, 1) << "a hidden window's picture was converted";
    // A 54-byte bitmap header and 4 bytes per pixel, 307254 bytes in all. The size follows the
    // picture, not the 400 x 300 window.
    EXPECT_EQ(ReadFileBytes(bmp).size(), 54u + 320 * 240 * 4);
    m_widget.show();
    EXPECT_EQ(FillPicture(m_card, m_picture), 0);
    EXPECT_EQ(overlay.drawn, 2);
}

// Planes with line sizes of their own, holding the picture at a smaller size
// (the smooth display keeps pictures at the size drawn): shown as the whole picture.
TEST_F(VShowCard, ReducedPlanesShowTheWholePicture) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    Yuv half(160, 120);
    half.Quadrants();
    // Padded lines, as a decoder's are.
    const int stride = 192, chroma = 96;
    Bytes y(size_t(stride) * 120), u(size_t(chroma) * 60), v(u.size());
    for (int row = 0; row < 120; ++row) std::copy_n(&half.y[size_t(row) * 160], 160, &y[size_t(row) * stride]);
    for (int row = 0; row < 60; ++row) {
        std::copy_n(&half.u[size_t(row) * 80], 80, &u[size_t(row) * chroma]);
        std::copy_n(&half.v[size_t(row) * 80], 80, &v[size_t(row) * chroma]);
    }
    const uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    const int32_t strides[3] = {stride, chroma, chroma};
    // The source rectangle gives the full picture's size, 320 x 240, although the planes hold it
    // at 160 x 120. This difference is what marks the planes as reduced.
    RECT client{0, 0, 400, 300}, source{0, 0, 320, 240};
    TempFolder folder("vshowreduced");
    const std::string bmp = folder.File("reduced.bmp");
    CaptureVideo(m_card, bmp.c_str());
    ASSERT_EQ(FillCardPlanes(m_card, planes, strides, 160, 120, &client, &source), 0);
    EXPECT_TRUE(ReadFileBytes(bmp).empty()) << "a capture waits for a picture of its own size";
    QImage shown = Shown();
    EXPECT_TRUE(Near(shown.pixelColor(50, 60), QuadrantColour(0)));
    EXPECT_TRUE(Near(shown.pixelColor(350, 240), QuadrantColour(3)));
    // A width of 400 exceeds the source's 320 and also the 192 bytes of a luma line, so the call
    // has to be refused before the planes are read.
    EXPECT_EQ(FillCardPlanes(m_card, planes, strides, 400, 120, &client, &source), -1)
        << "planes larger than the picture";
}

// A picture in one block (the smooth display's ring slot) is taken, not
// copied, when it is at the drawn size; at another size it is scaled and left.
TEST_F(VShowCard, BlockAtTheDrawnSizeIsTakenOthersAreLeft) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    // Joins the planes as Y, U, V without gaps. For 400 x 300 that is 120000 + 30000 + 30000 =
    // 180000 bytes.
    auto blockOf = [](const Yuv& p) {
        Bytes block(p.y);
        block.insert(block.end(), p.u.begin(), p.u.end());
        block.insert(block.end(), p.v.begin(), p.v.end());
        return block;
    };
    Yuv drawn(400, 300);
    drawn.Quadrants();
    RECT client{0, 0, 400, 300}, source{0, 0, 800, 600};  // a 800 x 600 picture kept at the drawn size
    Bytes block = blockOf(drawn);
    // A copy to compare with: if the card takes the block, the caller's `block` no longer holds
    // these bytes after the call.
    const Bytes sent = block;
    ASSERT_EQ(FillCardBlock(m_card, &block, 400, 300, &client, &source), 0);
    EXPECT_NE(block, sent) << "the block was copied, not taken";
    QImage shown = Shown();
    EXPECT_TRUE(Near(shown.pixelColor(50, 50), QuadrantColour(0)));
    EXPECT_TRUE(Near(shown.pixelColor(350, 250), QuadrantColour(3)));

    // The block has its picture's own size, but the window draws it at 400 x 300. So it has to be
    // scaled, and the caller's bytes must come back unchanged.
    Bytes larger = blockOf(m_picture), keptLarger = larger;  // 320 x 240 of a 320 x 240 picture, drawn at 400 x 300
    RECT own{0, 0, 320, 240};
    ASSERT_EQ(FillCardBlock(m_card, &larger, 320, 240, &client, &own), 0);
    EXPECT_EQ(larger, keptLarger);
    EXPECT_TRUE(Near(Shown().pixelColor(350, 250), QuadrantColour(3)));
    // 320 x 240 needs 115200 bytes; 100 must be refused with -1.
    Bytes shortBlock(100);
    EXPECT_EQ(FillCardBlock(m_card, &shortBlock, 320, 240, &client, &own), -1);
}

// Planes given with a keeper at the drawn size are held by the window, not
// copied, until another picture replaces them or their card closes; the
// window then keeps a copy of its own and still shows the picture.
TEST_F(VShowCard, PlanesWithAKeeperAreHeldUntilReplacedOrTheirCardCloses) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    // Keeps the window in use by a card after m_card is closed below. Without it the widget would
    // go back to painting itself and there would be no held picture to check.
    IVideoShow* other = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);  // the same window's
    Yuv drawn(400, 300);
    drawn.Quadrants();
    // The value means nothing; only the use count matters. `owner` and `keeper` account for 2, so
    // a count of 3 means that the window holds one reference and a count of 2 that it holds none.
    const auto owner = std::make_shared<int>(0);
    const std::shared_ptr<const void> keeper = owner;
    const uint8_t* planes[3] = {drawn.y.data(), drawn.u.data(), drawn.v.data()};
    const int32_t strides[3] = {400, 200, 200};
    RECT client{0, 0, 400, 300}, source{0, 0, 400, 300};
    ASSERT_EQ(FillCardPlanes(m_card, planes, strides, 400, 300, &client, &source, keeper), 0);
    EXPECT_EQ(owner.use_count(), 3) << "the window holds the keeper";
    EXPECT_TRUE(Near(Shown().pixelColor(350, 250), QuadrantColour(3)));
    // Read where they are when painted, not from a copy.
    std::fill(drawn.y.begin(), drawn.y.end(), uint8_t(235));
    std::fill(drawn.u.begin(), drawn.u.end(), uint8_t(128));
    std::fill(drawn.v.begin(), drawn.v.end(), uint8_t(128));
    // Luma 235 with neutral chroma gives 1.164 * (235 - 16) = 254.9, white. No picture was given
    // in between, so the new colour can only come from the caller's planes.
    EXPECT_TRUE(Near(Shown().pixelColor(350, 250), QColor(255, 255, 255), 12));

    // Another picture (scaled to the window) replaces the held one at once.
    ASSERT_EQ(FillPicture(m_card, m_picture), 0);
    // Checked before anything is painted, so the reference must be dropped by the fill itself.
    EXPECT_EQ(owner.use_count(), 2);
    // Planes at another size than drawn are scaled, never held.
    Yuv small(200, 150);
    small.Quadrants();
    const uint8_t* smallPlanes[3] = {small.y.data(), small.u.data(), small.v.data()};
    const int32_t smallStrides[3] = {200, 100, 100};
    RECT smallSource{0, 0, 200, 150};
    ASSERT_EQ(FillCardPlanes(m_card, smallPlanes, smallStrides, 200, 150, &client, &smallSource, keeper), 0);
    EXPECT_EQ(owner.use_count(), 2);

    // Puts the colours back after the white fill above, so that the last check has the fourth
    // quadrant's colour to look for.
    drawn.Quadrants();
    ASSERT_EQ(FillCardPlanes(m_card, planes, strides, 400, 300, &client, &source, keeper), 0);
    EXPECT_EQ(owner.use_count(), 3);
    CloseCard(m_card);
    // TearDown now closes the second card, as the first is already gone.
    m_card = other;
    EXPECT_EQ(owner.use_count(), 2) << "a closed card's planes are no longer held";
    // Black luma would turn the yellow quadrant nearly black if the window still read these
    // planes. The original colour therefore shows that a copy was made before the card let go.
    std::fill(drawn.y.begin(), drawn.y.end(), uint8_t(16));
    EXPECT_TRUE(Near(Shown().pixelColor(350, 250), QuadrantColour(3))) << "the window shows its own copy";
}

TEST_F(VShowCard, PicturesFromAnotherThreadArePaintedOnTheUiThread) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    // 1 marks a feeder that has not finished: the fills tested here answer 0 or -1.
    std::atomic<int32_t> result{1};
    std::thread feeder([&] { result = FillPicture(m_card, m_picture); });
    // Handles the user-interface thread's messages while the feeder works, instead of blocking in
    // join, so that whatever it posts can run.
    PumpUntil([&] { return result != 1; });
    feeder.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Near(Shown().pixelColor(350, 250), QuadrantColour(3)));
}

TEST_F(VShowCard, NewPictureSizeIsStillShown) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    FillPicture(m_card, m_picture);
    // Twice the first picture's size each way. If the old 320 x 240 were still used as the source,
    // only the first quadrant would be read and the corner would show its colour instead of the
    // fourth.
    Yuv large(640, 480);
    large.Quadrants();
    ASSERT_EQ(FillPicture(m_card, large), 0);
    EXPECT_TRUE(Near(Shown().pixelColor(390, 290), QuadrantColour(3)));
}

// The window converts the picture straight into its backing image: a cell
// placed inside its top-level window lands at its place there, and a paint of
// part of the cell (a window above it moved away) changes that part only.
TEST_F(VShowCard, PicturesLandAtTheCellsPlaceAndPartialPaintsKeepTheRest) {
    // Local to the test, so it is gone before TearDown runs. The card on its cell is therefore
    // closed at the end of the body.
    QWidget top;
    top.resize(500, 400);
    auto* cell = new QWidget(&top);  // owned by top
    // Away from the top-level window's corner, so a picture converted without the cell's offset
    // lands visibly wrong. The cell has the picture's size, so nothing is scaled.
    cell->setGeometry(37, 21, 320, 240);
    top.show();
    QCoreApplication::processEvents();
    m_card = CreateCard(nullptr, 320, 240, kVShowSurfaceYV12, WindowHandle(cell));
    ASSERT_NE(m_card, nullptr);
    RECT client{0, 0, 320, 240}, source{0, 0, 320, 240};
    // FillPicture would pass the size of m_widget, which this test does not draw into, so the
    // rectangles are given here.
    auto fill = [&](const Yuv& p) { return FillCardYUV(m_card, p.y.data(), p.u.data(), p.v.data(), &client, &source); };
    // Reads what the top-level window holds now. grab() would paint the whole cell again and hide
    // what a partial paint had left.
    auto backing = [&] { return top.screen()->grabWindow(top.winId()).toImage(); };
    ASSERT_EQ(fill(m_picture), 0);
    DispatchPending();
    QCoreApplication::processEvents();
    QImage shown = backing();
    EXPECT_TRUE(Near(shown.pixelColor(37 + 50, 21 + 50), QuadrantColour(0)));
    EXPECT_TRUE(Near(shown.pixelColor(37 + 300, 21 + 50), QuadrantColour(1)));
    EXPECT_TRUE(Near(shown.pixelColor(37 + 50, 21 + 200), QuadrantColour(2)));
    EXPECT_TRUE(Near(shown.pixelColor(37 + 300, 21 + 200), QuadrantColour(3)));
    // (30, 15) is above and to the left of the cell at (37, 21), so it must keep the top-level
    // window's own background.
    EXPECT_FALSE(Near(shown.pixelColor(30, 15), QuadrantColour(0))) << "the picture starts at the cell's place";

    // The whole picture in the fourth quadrant's colour, which differs from the first and second
    // quadrants checked below.
    Yuv flat(320, 240);
    std::fill(flat.y.begin(), flat.y.end(), 210);
    std::fill(flat.u.begin(), flat.u.end(), 16);
    std::fill(flat.v.begin(), flat.v.end(), 146);
    ASSERT_EQ(fill(flat), 0);
    // repaint() paints at once and only this rectangle. (50, 50) in the cell must change, while
    // (300, 50) must keep the earlier picture until the queued repaint runs.
    cell->repaint(QRect(0, 0, 100, 100));  // before the queued whole repaint
    shown = backing();
    EXPECT_TRUE(Near(shown.pixelColor(37 + 50, 21 + 50), QuadrantColour(3)));
    EXPECT_TRUE(Near(shown.pixelColor(37 + 300, 21 + 50), QuadrantColour(1))) << "painted beyond the paint's region";
    DispatchPending();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Near(backing().pixelColor(37 + 300, 21 + 50), QuadrantColour(3)));
    // Has to happen before `top` goes out of scope and takes the cell with it; the null keeps
    // TearDown from closing the card again.
    CloseCard(m_card);
    m_card = nullptr;
}

TEST_F(VShowCard, RefreshAnswersWhetherAPictureIsShown) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    // No picture has been given yet, so there is nothing to paint again and the answer is 0.
    // ResetCard brings the card back to this state.
    EXPECT_EQ(RefreshCard(m_card), 0);
    FillPicture(m_card, m_picture);
    EXPECT_NE(RefreshCard(m_card), 0);
    EXPECT_EQ(ResetCard(m_card), 0);
    EXPECT_EQ(RefreshCard(m_card), 0);
    EXPECT_EQ(Shown().pixelColor(200, 150), QColor(Qt::black));  // a reset card leaves the window black
}

TEST_F(VShowCard, CardNeedsASize) {
    // The null results are not kept in m_card, so TearDown has nothing to close.
    EXPECT_EQ(CreateCard(nullptr, 0, 300, kVShowSurfaceYV12, m_window), nullptr);
    EXPECT_EQ(CreateCard(nullptr, 400, 0, kVShowSurfaceYV12, m_window), nullptr);
}

TEST_F(VShowCard, ClosingTheCardGivesTheWindowBack) {
    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    FillPicture(m_card, m_picture);
    EXPECT_NE(Shown().pixelColor(200, 150), QColor(Qt::white));
    CloseCard(m_card);
    m_card = nullptr;
    // The first pass runs what closing the card queued; the colour is then read from a paint after
    // that.
    Shown();
    EXPECT_EQ(Shown().pixelColor(200, 150), QColor(Qt::white));
}

TEST_F(VShowCard, CaptureMatchesFfmpegBgraOnce) {
    std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    // A missing ffmpeg fails the test instead of skipping it, and the message names what is
    // missing.
    ASSERT_TRUE(missing.empty()) << missing;
    TempFolder folder("vshow");
    const std::string yuvPath = folder.File("p.yuv"), bgraPath = folder.File("p.bgra");
    int status = 0;
    // Writes one frame as 4:2:0 and then converts that same file to BGRA, so both conversions
    // start from identical samples and only their arithmetic can differ.
    RunCommand(
        "/usr/bin/ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240 -frames:v 1 -pix_fmt yuv420p -f "
        "rawvideo '" +
            yuvPath +
            "' && /usr/bin/ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p -s 320x240 "
            "-i '" +
            yuvPath + "' -pix_fmt bgra -f rawvideo '" + bgraPath + "'",
        &status);
    ASSERT_EQ(status, 0);
    Bytes yuv = ReadFileBytes(yuvPath), bgra = ReadFileBytes(bgraPath);
    ASSERT_EQ(yuv.size(), 320u * 240 * 3 / 2);
    ASSERT_EQ(bgra.size(), 320u * 240 * 4);
    Yuv p(320, 240);
    // Y is 320 * 240 = 76800 bytes, and U and V are 160 * 120 = 19200 each, so U ends at 96000 and
    // V at 115200.
    std::copy(yuv.begin(), yuv.begin() + 76800, p.y.begin());
    std::copy(yuv.begin() + 76800, yuv.begin() + 96000, p.u.begin());
    std::copy(yuv.begin() + 96000, yuv.end(), p.v.begin());

    m_card = CreateCard(nullptr, 400, 300, kVShowSurfaceYV12, m_window);
    const std::string bmp = folder.File("snap.bmp");
    // Only notes the request, and answers 0 although no picture has come yet. The file is written
    // during the fill that follows.
    EXPECT_EQ(CaptureVideo(m_card, bmp.c_str()), 0);
    ASSERT_EQ(FillPicture(m_card, p), 0);
    Bytes file = ReadFileBytes(bmp);
    ASSERT_EQ(file.size(), 54u + 320 * 240 * 4);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[28], 32);  // bits per pixel
    // Bottom-up rows of B, G, R, unused against ffmpeg's top-down BGRA.
    double total = 0;
    int far = 0;
    for (int row = 0; row < 240; ++row)
        for (int x = 0; x < 320; ++x)
            for (int c = 0; c < 3; ++c) {
                // The picture's top row is the last in the file: for row 0 and column 0 our sample
                // is at 54 + 239 * 320 * 4 = 305974, while ffmpeg's is at 0.
                int ours = file[54 + (size_t(239 - row) * 320 + x) * 4 + c];
                int theirs = bgra[(size_t(row) * 320 + x) * 4 + c];
                total += std::abs(ours - theirs);
                far += std::abs(ours - theirs) > 24;
            }
    // The mean catches a small shift over the whole picture, the count below catches large errors
    // in few places: of 230400 samples fewer than 2304 may be far off.
    EXPECT_LT(total / (320 * 240 * 3), 2.0);
    EXPECT_LT(far, 320 * 240 * 3 / 100) << "more than 1 % of samples differ by more than 24";

    // Only the next picture is captured.
    std::remove(bmp.c_str());
    // The old file was removed first, so an empty read means that this fill wrote none.
    FillPicture(m_card, p);
    EXPECT_TRUE(ReadFileBytes(bmp).empty());
}

// A picture shown at a cell's size against ffmpeg's own scaling and
// conversion of the same picture. Bound: a mean absolute difference below 2.5
// per colour sample (of 255), and under 5 % of samples off by more than 24
// (testsrc2's moving checkerboard is finer than a sixteenth cell's pixels:
// two area filters of another phase differ there, and only there).
struct CellCase {
    // Becomes part of the test's name and of the saved images' names, so it must be unique and
    // made of letters and digits.
    const char* name;
    int pictureWidth, pictureHeight, cellWidth, cellHeight;
    const char* reference;  // ffmpeg's scaler flags for the reference
};

class VShowCellSize : public VShowCard, public ::testing::WithParamInterface<CellCase> {};

TEST_P(VShowCellSize, ShownPictureMatchesFfmpegScaling) {
    const CellCase c = GetParam();
    std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    ASSERT_TRUE(missing.empty()) << missing;
    TempFolder folder("vshowcell");
    const std::string yuvPath = folder.File("p.yuv"), bgraPath = folder.File("p.bgra");
    const std::string size = std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight);
    int status = 0;
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=" + size +
                   " -frames:v 1 -pix_fmt yuv420p -f rawvideo '" + yuvPath +
                   "' && /usr/bin/ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p -s " + size + " -i '" +
                   yuvPath + "' -vf scale=" + std::to_string(c.cellWidth) + ":" + std::to_string(c.cellHeight) +
                   ":flags=" + c.reference + " -pix_fmt bgra -f rawvideo '" + bgraPath + "'",
               &status);
    ASSERT_EQ(status, 0);
    Bytes yuv = ReadFileBytes(yuvPath), bgra = ReadFileBytes(bgraPath);
    const size_t luma = size_t(c.pictureWidth) * c.pictureHeight;
    ASSERT_EQ(yuv.size(), luma * 3 / 2);
    ASSERT_EQ(bgra.size(), size_t(c.cellWidth) * c.cellHeight * 4);

    // The widget gets the cell's exact size, so the shown picture can be compared with ffmpeg's
    // pixel by pixel, without bands or further scaling.
    m_widget.resize(c.cellWidth, c.cellHeight);
    QCoreApplication::processEvents();
    m_card = CreateCard(nullptr, c.cellWidth, c.cellHeight, kVShowSurfaceYV12, m_window);
    ASSERT_NE(m_card, nullptr);
    RECT client{0, 0, c.cellWidth, c.cellHeight}, source{0, 0, c.pictureWidth, c.pictureHeight};
    // U starts after the luma and V a quarter of the luma later: for 1920 x 1080 at 2073600 and
    // 2592000.
    ASSERT_EQ(FillCardYUV(m_card, yuv.data(), yuv.data() + luma, yuv.data() + luma * 5 / 4, &client, &source), 0);
    // On a little-endian machine this format lies in memory as B, G, R and an unused byte, the
    // order of ffmpeg's bgra, so the rows can be compared byte by byte.
    QImage shown = Shown().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.width(), c.cellWidth);
    // Uses the bytes of `bgra` without copying them, so `bgra` must outlive this image.
    QImage reference(bgra.data(), c.cellWidth, c.cellHeight, c.cellWidth * 4, QImage::Format_RGB32);
    const QString artifact = QString(ZEVO_ARTIFACT_DIR) + "/vshow-cell-" + c.name;
    // Both images are saved before the bounds are checked, so a failed comparison leaves them to
    // look at.
    shown.save(artifact + "-ours.png");
    reference.save(artifact + "-ffmpeg.png");
    double total = 0;
    int far = 0;
    for (int row = 0; row < c.cellHeight; ++row) {
        const uint8_t* ours = shown.constScanLine(row);
        const uint8_t* theirs = bgra.data() + size_t(row) * c.cellWidth * 4;
        for (int x = 0; x < c.cellWidth * 4; ++x) {
            // The fourth byte is unused in our image and alpha in ffmpeg's, so it is no colour
            // sample.
            if (x % 4 == 3) continue;
            const int difference = std::abs(int(ours[x]) - int(theirs[x]));
            total += difference;
            far += difference > 24;
        }
    }
    const int samples = c.cellWidth * c.cellHeight * 3;
    EXPECT_LT(total / samples, 2.5) << "see test-artifacts/vshow-cell-" << c.name << "-*.png";
    EXPECT_LT(far, samples / 20) << "more than 5 % of samples differ by more than 24";
    // Printed on success too, so a drift towards the bounds can be seen before a case fails.
    std::printf("%s: mean absolute difference %.2f, %.2f %% far off\n", c.name, total / samples, 100.0 * far / samples);
}

// "sixteenth" and "quarter" reduce by exactly 4 and 2 each way. The bordered cells give uneven
// ratios, such as 1920 / 478 = 4.02, so source pixels are split between neighbours. "whole" keeps
// the size and tests the conversion alone; "enlarged" doubles it, hence another reference filter.
INSTANTIATE_TEST_SUITE_P(Cells, VShowCellSize,
                         ::testing::Values(CellCase{"sixteenth", 1920, 1080, 480, 270, "area"},
                                           CellCase{"quarter", 1920, 1080, 960, 540, "area"},
                                           CellCase{"thirtysixth", 1280, 720, 320, 180, "area"},
                                           // A play window's cells: borders take a few pixels.
                                           CellCase{"borderedSixteenth", 1920, 1080, 478, 268, "area"},
                                           CellCase{"borderedQuarter", 1920, 1080, 958, 538, "area"},
                                           CellCase{"bordered720pSixteenth", 1280, 720, 478, 268, "area"},
                                           CellCase{"whole", 1920, 1080, 1920, 1080, "area"},
                                           CellCase{"enlarged", 352, 288, 704, 576, "bilinear"}),
                         [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(VShowScreens, EnumerationFollowsTheScreens) {
    const int screens = static_cast<int>(QGuiApplication::screens().size());
    ASSERT_GE(screens, 1);
    EXPECT_EQ(GetScreenCount(), screens);
    EXPECT_EQ(GetCardCount(), screens);
    // If GetScreenRect wrote nothing, the width would come out as -1 - -1 = 0 and the check below
    // would fail.
    RECT rect{-1, -1, -1, -1};
    GetScreenRect(0, &rect);
    EXPECT_GT(rect.right - rect.left, 0);
    RECT untouched{7, 7, 7, 7};
    // An index outside the screens must leave the caller's rectangle as it was.
    GetScreenRect(-1, &untouched);
    EXPECT_EQ(untouched.left, 7);
    VShowMonitorInfo records[4];
    EXPECT_EQ(DDGetMonitorInfo(records, 4), screens);
    EXPECT_EQ(records[0].right - records[0].left, rect.right - rect.left);
    // Without a callback the answer is -1, not a count of screens.
    EXPECT_EQ(GetDisplayChannelInfo(nullptr, nullptr), -1);
    int calls = 0;
    // Counts its own calls through the user pointer, which shows that the callback runs once for
    // each screen and that the returned total agrees.
    auto count = [](const VShowDisplayInfo*, void* user) -> int32_t { return ++*static_cast<int*>(user); };
    EXPECT_EQ(GetDisplayChannelInfo(count, &calls), screens);
    EXPECT_EQ(calls, screens);
    EXPECT_EQ(RegisterShowType(5), 5);
    EXPECT_EQ(CreateCard(nullptr, 10, 10, 3, nullptr), nullptr);
    EXPECT_EQ(RegisterShowType(0), 0);
}

}  // namespace
