// A cell's mouse, wheel and keys, its notices, its strip controls and texts.
#include "LayoutTestSupport.h"

#include <QApplication>
#include <QWheelEvent>

#include "controls/CImgButton.h"
#include "controls/CToolTipCtrl.h"
#include "controls/CZImgSliderCtrl.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "playwnd/LayoutMessages.h"

namespace {

// Sends mouse, wheel and key input to the cells of a layout and checks what the owner hears and
// what state the layout reports afterwards. Input goes to a cell's video surface, to the cell
// window or to a strip button; notices arrive in order in parent.notices, which grows until a test
// clears it, and parent.answer supplies a reply where one matters. CellTest begins with a 2 x 2
// split and an empty list, and ToolStripTest adds a picture band and four buttons to that.
// RegistrationTest opens the layout on its own terms, because it must register controls before it
// reserves windows.
QImage Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Sends one wheel event to the widget's centre. The delta goes into the y part of the angle, where
// 120 is one notch and a positive value is forward. sendEvent delivers before it returns, so the
// notices can be read straight after the call.
void Wheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint at = widget->rect().center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

class CellTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // A failed split ends the set-up here, and the test body is then not run against a layout
        // with the wrong cells.
        ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
        // Whatever the set-up reported is dropped, so a test can compare the whole list of codes
        // from its own first event on.
        parent.notices.clear();
    }
};

TEST_F(CellTest, ClickSelectsAndNotifies) {
    QTest::mouseClick(Surface(2), Qt::LeftButton);
    // A press in the video area first asks whether a drag may start.
    ASSERT_EQ((std::vector<uint32_t>{PWN_DRAG_QUERY, PWN_CLICK}), parent.Codes());
    EXPECT_EQ(2, parent.notices[1].record.index);
    // wParam holds the layout as an ISeparateWnd pointer. The static_cast comes first because the
    // address of a base can differ from that of the whole object, and reinterpret_cast would not
    // adjust it.
    EXPECT_EQ(reinterpret_cast<WPARAM>(static_cast<ISeparateWnd*>(&layout)), parent.notices[1].wParam);
    EXPECT_EQ(2, layout.GetSelectedWindow());
}

// In mode 1 a left press gives a single PWN_MOUSE in place of the drag query and the click. The
// record then carries the press as a Windows mouse message with its number, buttons and position.
TEST_F(CellTest, RawMouseInANonZeroMode) {
    layout.SetWndMouseMode(1, 1);
    QTest::mousePress(Surface(1), Qt::LeftButton, {}, QPoint(30, 40));
    ASSERT_EQ((std::vector<uint32_t>{PWN_MOUSE}), parent.Codes());
    const ZPlayWndNotice& raw = parent.notices[0].record;
    EXPECT_EQ(513u, raw.message);
    // The position is packed with y in the high word and x in the low word: (30, 40) gives 40 *
    // 65536 + 30 = 2621470.
    EXPECT_EQ((40u << 16) | 30u, raw.lParam);
    EXPECT_EQ(1u, raw.wParam);                 // the left button is held
    EXPECT_EQ(1, layout.GetSelectedWindow());  // selected all the same
}

TEST_F(CellTest, MiddleButtonIsRawInEveryMode) {
    for (int mode : {0, 1}) {
        parent.notices.clear();
        layout.SetWndMouseMode(0, mode);
        QTest::mousePress(Surface(0), Qt::MiddleButton, {}, QPoint(5, 6));
        QTest::mouseRelease(Surface(0), Qt::MiddleButton, {}, QPoint(5, 6));
        // Two events go in and one notice comes out: the press is reported and the release is not,
        // in mode 0 as in mode 1.
        ASSERT_EQ((std::vector<uint32_t>{PWN_MOUSE}), parent.Codes()) << mode;
        EXPECT_EQ(519u, parent.notices[0].record.message) << mode;
    }
}

TEST_F(CellTest, ContextNoticeOnlyInModeZero) {
    QTest::mouseClick(Surface(3), Qt::RightButton);
    EXPECT_EQ((std::vector<uint32_t>{PWN_CONTEXT}), parent.Codes());
    EXPECT_EQ(3, parent.notices[0].record.index);
    parent.notices.clear();
    // The second half uses cell 2 because cell 3 was clicked before; the selection check at the
    // end can then only be met by this click.
    layout.SetWndMouseMode(2, 1);
    QTest::mouseClick(Surface(2), Qt::RightButton);
    // Only the absence of PWN_CONTEXT is checked, so raw notices for the right button may be in
    // the list.
    EXPECT_TRUE(parent.Of(PWN_CONTEXT).empty());
    EXPECT_EQ(2, layout.GetSelectedWindow());
}

TEST_F(CellTest, DoubleClickZoomsAndUnzooms) {
    QTest::mouseDClick(Surface(1), Qt::LeftButton);
    EXPECT_EQ(1, layout.GetZoomedCell());
    EXPECT_EQ(1, layout.GetSelectedWindow());
    QTest::mouseDClick(Surface(1), Qt::LeftButton);
    EXPECT_EQ(-1, layout.GetZoomedCell());
    // The owner gets the same code for both double clicks, whether they zoom or unzoom, and must
    // ask the layout which of the two happened.
    EXPECT_EQ((std::vector<uint32_t>{PWN_DBLCLICK, PWN_DBLCLICK}), parent.Codes());
}

// Two states make up the cycle: whether the sub-window is alone in its cell, and whether that cell
// is zoomed. From grid and unzoomed it goes to alone, then alone and zoomed, then grid and zoomed,
// then back to the start.
TEST_F(CellTest, DoubleClicksOnASubWindowCycleThroughFourSteps) {
    layout.SplitCell(1, 2, 2);
    // ActiveCell takes the number of a cell, while Window and Surface take a window index. Once a
    // cell is split the two differ: here window 3 lies in cell 1.
    CPanelWnd* cell = layout.ActiveCell(1);
    CPanelWnd* sub = Window(3);  // the second sub-window of cell 1
    QTest::mouseDClick(Surface(3), Qt::LeftButton);
    EXPECT_EQ(sub, cell->ShownAlone());  // (a) alone in its cell
    EXPECT_EQ(-1, layout.GetZoomedCell());
    EXPECT_EQ(cell->size(), sub->size());
    QTest::mouseDClick(Surface(3), Qt::LeftButton);
    EXPECT_EQ(1, layout.GetZoomedCell());  // (b) its cell zoomed, still alone
    EXPECT_EQ(sub, cell->ShownAlone());
    EXPECT_EQ(3, layout.GetSelectedWindow());
    QTest::mouseDClick(Surface(3), Qt::LeftButton);
    EXPECT_EQ(nullptr, cell->ShownAlone());  // (c) back to the grid, still zoomed
    EXPECT_EQ(1, layout.GetZoomedCell());
    QTest::mouseDClick(Surface(3), Qt::LeftButton);
    EXPECT_EQ(-1, layout.GetZoomedCell());  // (d)
    EXPECT_EQ(4u, parent.Of(PWN_DBLCLICK).size());
    // The notices name the window that was clicked, 3, even in the steps that change the zoom of
    // cell 1.
    for (const ZPlayWndNotice& n : parent.Of(PWN_DBLCLICK)) EXPECT_EQ(3, n.index);
}

// Qt hands a wheel event that a widget does not accept on to its parent. Comparing the whole list
// of codes therefore catches a notch that is reported by both the surface and the cell.
TEST_F(CellTest, OneWheelNotchReachesTheOwnerOnce) {
    const struct {
        const char* name;
        int mode;
        int delta;
        Qt::KeyboardModifiers modifiers;
        // The complete list expected for one notch; an empty list means that the owner hears
        // nothing, as with Ctrl held in raw mode.
        std::vector<uint32_t> codes;
    } cases[] = {
        {"forward", 0, 120, {}, {PWN_WHEEL_FORWARD}},
        {"backward", 0, -120, {}, {PWN_WHEEL_BACKWARD}},
        {"raw", 1, 120, {}, {PWN_MOUSE}},
        {"raw with ctrl", 1, 120, Qt::ControlModifier, {}},
    };
    for (const auto& c : cases) {
        parent.notices.clear();
        layout.SetWndMouseMode(0, c.mode);
        Wheel(Surface(0), c.delta, c.modifiers);
        EXPECT_EQ(c.codes, parent.Codes()) << c.name;
    }
    layout.SetWndMouseMode(0, 1);
    parent.notices.clear();
    Wheel(Surface(0), -120);
    ASSERT_EQ(1u, parent.notices.size());
    EXPECT_EQ(522u, parent.notices[0].record.message);
    // The delta is the high word of wParam as 16 bits: -120 becomes 0xFF88, so the value is
    // 0xFF880000. The low word is zero because no button or key is held.
    EXPECT_EQ(static_cast<uint32_t>(static_cast<uint16_t>(-120)) << 16, parent.notices[0].record.wParam);
}

TEST_F(CellTest, WheelOverTheToolStripIsAPlainNoticeInEveryMode) {
    layout.SetWndMouseMode(0, 1);
    // The event goes to the cell and not to its surface, because the surface does not extend over
    // the strip. Mode 1 would turn the same notch over the video area into PWN_MOUSE.
    CPanelWnd* cell = Window(0);
    // Two pixels above the bottom edge. Wheel() cannot be used here, since it aims at the centre
    // of the widget.
    const QPoint strip(10, cell->height() - 2);  // the bottom band
    QWheelEvent event(strip, cell->mapToGlobal(strip), QPoint(), QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(cell, &event);
    EXPECT_EQ((std::vector<uint32_t>{PWN_WHEEL_FORWARD}), parent.Codes());
}

TEST_F(CellTest, EscapeInACell) {
    QTest::keyClick(Window(2), Qt::Key_Escape);
    ASSERT_EQ((std::vector<uint32_t>{PWN_ESCAPE}), parent.Codes());
    EXPECT_EQ(2, parent.notices[0].record.index);
}

TEST_F(CellTest, NoNoticesAboutWindowsOutsideTheLayout) {
    // Window 10 exists but is not one of the four in the split. The check for null comes first
    // because the calls below need a real surface.
    CVideoWnd* pooled = Surface(10);
    ASSERT_NE(nullptr, pooled);
    QTest::mouseClick(pooled, Qt::LeftButton);
    QTest::mouseDClick(pooled, Qt::LeftButton);
    QTest::keyClick(Window(10), Qt::Key_Escape);
    Wheel(pooled, 120);
    // Click, double click, Escape and wheel each give a notice in an active cell, so an empty list
    // covers all four paths.
    EXPECT_TRUE(parent.notices.empty());
    EXPECT_EQ(-1, layout.GetZoomedCell());
}

class ToolStripTest : public CellTest {
protected:
    void SetUp() override {
        CellTest::SetUp();
        // Without the status strip, the picture band alone decides where the buttons and the
        // slider go.
        layout.ShowStatusStrip(FALSE);
        layout.SetToolStripImage(&m_strip);
        for (int k = 0; k < 4; ++k) {
            // Button k reports its click as 1401 + k and asks for its tooltip text as 1301 + k.
            // The x values are 8, 39, 70 and 101; the negative y counts up from the cell's bottom
            // edge, and the closing 0 aligns from the left.
            layout.AddToolButton(1401 + k, 1301 + k, 8 + k * 31, -5, Solid(20, 16, Qt::darkGray), &m_hot, 0);
        }
        parent.notices.clear();
    }
    CImgButton* ButtonOf(int window, int number) { return Window(window)->Button(number); }

    // The layout is given the addresses of this picture and the next, so both are members that
    // last for the whole test and not locals of SetUp.
    QImage m_strip = Solid(16, 24, QColor(40, 40, 40));
    QImage m_hot = Solid(20, 16, Qt::white);
};

TEST_F(ToolStripTest, ButtonsSitOnThePictureBand) {
    CPanelWnd* cell = Window(0);
    for (int k = 0; k < 4; ++k) {
        CImgButton* button = ButtonOf(0, k);
        ASSERT_NE(nullptr, button);
        // The offset of -5 leaves five pixels below a button 16 pixels high, so its top is 21
        // above the bottom edge. In a cell 240 high that is 219, inside the 24-pixel band that
        // starts at 216.
        EXPECT_EQ(QPoint(8 + k * 31, cell->height() - 5 - 16), button->pos()) << k;
        EXPECT_TRUE(button->isVisible());
        // Control ids count from 6000 in the order of registration and have nothing to do with the
        // command codes.
        EXPECT_EQ(6000 + k, GetDlgCtrlID(button));
    }
    layout.ShowToolStrip(FALSE);
    EXPECT_FALSE(ButtonOf(0, 0)->isVisible());
}

TEST_F(ToolStripTest, ButtonClickIsTheCommandNoticeAndNeverADrag) {
    // The owner would allow a drag if it were asked, so the missing PWN_DRAG_QUERY below is due to
    // the button and not to a refusal.
    parent.answer = [](ZPlayWndNotice& n) { return n.code == PWN_DRAG_QUERY ? 1 : 0; };
    QTest::mouseClick(ButtonOf(3, 1), Qt::LeftButton);
    // The button passes its press on (the cell is selected), then its click.
    EXPECT_EQ((std::vector<uint32_t>{PWN_CLICK, 1402}), parent.Codes());
    // The code tells the owner which button was clicked, and the index tells in which window.
    EXPECT_EQ(3, parent.notices[1].record.index);
    EXPECT_EQ(-1, layout.DragSource());
}

TEST_F(ToolStripTest, TooltipTextComesFromTheOwnerCutTo79Characters) {
    parent.answer = [](ZPlayWndNotice& n) {
        if (n.code != 1303) return 0;
        // The buffer is filled to its last element, so the text has no end of its own and the
        // reader has to stop by count.
        for (int i = 0; i < kNoticeTextChars; ++i) n.text[i] = static_cast<char16_t>(u'a' + i % 26);  // no terminator
        return 1;
    };
    CImgButton* button = ButtonOf(1, 2);
    const std::wstring tip = layout.ToolTip()->TextFor(button, QPoint(2, 2));
    EXPECT_EQ(79u, tip.size());
    EXPECT_EQ(L'a', tip[0]);
    // The last character kept is number 78, and 78 % 26 is 0, so it is an 'a' again.
    EXPECT_EQ(static_cast<wchar_t>(L'a' + 78 % 26), tip[78]);
    ASSERT_EQ(1u, parent.Of(1303).size());
    EXPECT_EQ(1, parent.Of(1303)[0].index);
}

TEST_F(ToolStripTest, SliderWidthLeavesRoomForTheButtons) {
    // Four buttons and a 300-pixel track in a 320-pixel cell: s = 200.
    layout.GetWnd()->resize(642, 400);
    // Half of 642 is 321, where the middle line runs; cell 0 covers x 1 to 320.
    ASSERT_EQ(320, Window(0)->width());
    layout.SetToolStripSlider(1201, 1501, 220, 8, Solid(300, 10, Qt::gray), Solid(10, 10, Qt::white), nullptr, nullptr);
    CZImgSliderCtrl* slider = Window(0)->Slider();
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(5999, GetDlgCtrlID(slider));
    // The 300-pixel track is shown 200 wide with 60 pixels on either side, and its top is 8 pixels
    // below the start of the 24-pixel band.
    EXPECT_EQ(QRect(60, 8 + Window(0)->height() - 24, 200, 10), slider->geometry());
    EXPECT_TRUE(slider->isVisible());
    // The slider's calls by window index.
    layout.SetWndSliderRange(0, 0, 100);
    // The limit lies below the end of the range, so the position 95 set next is held at 80.
    layout.SetWndSliderLimit(0, 80);
    layout.SetWndSliderPos(0, 95);
    EXPECT_EQ(80, layout.GetWndSliderPos(0));
    EXPECT_EQ(-1, layout.GetWndSliderPos(50));
    EXPECT_EQ(5, layout.SetWndSliderStep(0, 10));
    // Release of the thumb is the release notice.
    NMHDR released{WindowHandle(slider), 5999, NM_RELEASEDCAPTURE};
    // The message the slider would send is sent to the cell by hand. SendMessage returns after it
    // has been handled, so the local NMHDR lives long enough.
    SendMessage(WindowHandle(Window(0)), WM_NOTIFY, 5999, reinterpret_cast<LPARAM>(&released));
    EXPECT_EQ(1u, parent.Of(1201).size());
}

TEST_F(ToolStripTest, WithoutAPictureOnlyRightAlignedButtonsLandInside) {
    layout.SetToolStripImage(nullptr);
    // This becomes button 4. With alignment 3 its x of 40 counts from the right edge, and its
    // positive y counts from the top.
    layout.AddToolButton(1410, 1310, 40, 2, Solid(20, 8, Qt::darkGray), nullptr, 3);
    CPanelWnd* cell = Window(0);
    cell->Reflow();
    // With no band to sit on, a left-aligned button is put one pixel beyond the right edge, where
    // it cannot be seen.
    EXPECT_EQ(cell->width() + 1, ButtonOf(0, 0)->x());
    EXPECT_EQ(QPoint(cell->width() - 40, 2), ButtonOf(0, 4)->pos());
}

TEST_F(ToolStripTest, StatePictureBlinksOnlyWhileTheStripIsShown) {
    const QImage state = Solid(30, 16, Qt::red);
    // The width tells which picture the button has: 30 for the state picture, 20 for its normal
    // one.
    CImgButton* button = ButtonOf(2, 0);
    // Sends the timer message directly, so each call is one blink step and no real time has to
    // pass.
    auto tick = [&] { SendMessage(WindowHandle(Window(2)), WM_TIMER, 1, 0); };
    layout.ShowToolStrip(FALSE);
    layout.SetWndToolButtonState(2, 1401, &state, FALSE);
    // The timer runs although the strip is hidden; a tick in that time just leaves the normal
    // picture in place.
    EXPECT_TRUE(Window(2)->IsBlinkTimerRunning());
    tick();
    EXPECT_EQ(20, button->GetImageWidth());  // nothing shown while hidden
    layout.ShowToolStrip(TRUE);
    std::vector<int> widths;
    for (int i = 0; i < 4; ++i) {
        tick();
        widths.push_back(button->GetImageWidth());
    }
    // The first tick after the strip is shown brings up the state picture, and later ticks
    // alternate.
    EXPECT_EQ((std::vector<int>{30, 20, 30, 20}), widths);
    // A null picture ends the blinking: the normal picture is back at once, without waiting for a
    // tick.
    layout.SetWndToolButtonState(2, 1401, nullptr, FALSE);
    EXPECT_FALSE(Window(2)->IsBlinkTimerRunning());
    EXPECT_EQ(20, button->GetImageWidth());
    layout.SetWndToolButtonState(2, 9999, &state, FALSE);  // no such button
    EXPECT_FALSE(Window(2)->IsBlinkTimerRunning());
}

TEST_F(ToolStripTest, StatusStripIsPaintedOverThePictureBand) {
    layout.ShowStatusStrip(TRUE);
    layout.SetStatusStripColor(RGB(58, 110, 165));
    layout.GetWnd()->resize(642, 482);
    CPanelWnd* cell = Window(0);
    ASSERT_EQ(QSize(320, 240), cell->size());
    // The video area covers rows 0-200; the picture band starts at 216, the status strip at 225.
    EXPECT_EQ(QRect(QPoint(0, 0), QPoint(319, 200)), cell->VideoRect(false));
    const QImage picture = cell->grab().toImage();
    // Row 218 is in the picture band but above the status strip, and x 2 is left of the first
    // button.
    EXPECT_EQ(QColor(40, 40, 40), picture.pixelColor(2, 218));
    // Row 230 belongs to both bands, so the status colour here shows which is painted last. The
    // last button ends at x 120, well short of 160.
    EXPECT_EQ(QColor(58, 110, 165), picture.pixelColor(160, 230));
}

TEST_F(ToolStripTest, AspectRatioCentresTheSurface) {
    layout.ShowToolStrip(FALSE);
    // This makes cells of 400 x 200. At 4:3 a height of 200 allows a width of 266, and (400 - 266)
    // / 2 puts it at x 67.
    layout.GetWnd()->resize(802, 402);
    layout.SetAspectRatio(4, 3);
    EXPECT_EQ(QRect(67, 0, 266, 200), Surface(0)->geometry());
    int w = 0;
    int h = 0;
    layout.GetAspectRatio(&w, &h);
    EXPECT_EQ(4, w);
    EXPECT_EQ(3, h);
}

TEST_F(ToolStripTest, TextsAreDrawnInTheirPlaces) {
    layout.ShowStatusStrip(TRUE);
    layout.SetPromptTextColor(RGB(255, 0, 0));
    layout.SetWndPromptText(0, "连接中 connecting");
    layout.SetWndStatusText(0, "status");
    layout.SetWndCaption(0, "caption");
    EXPECT_EQ(L"连接中 connecting", Window(0)->PromptText());
    EXPECT_EQ(L"status", Window(0)->StatusText());
    EXPECT_EQ(L"caption", Window(0)->Caption());
    const QImage picture = Window(0)->grab().toImage();
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            red += picture.pixelColor(x, y).red() > 200 && picture.pixelColor(x, y).green() < 80;
    // The exact number of red pixels depends on the font, so a low floor is enough to show that
    // text was drawn.
    EXPECT_GT(red, 20);  // the prompt is drawn in the video area
    // Line by line at "#", left-aligned 12 pixels in.
    layout.SetPromptMultiLine(TRUE);
    layout.SetWndPromptText(0, "first#second");
    const QImage lines = Window(0)->grab().toImage();
    // Starts at the full width, so if no red pixel is found the upper check below fails.
    int leftmost = lines.width();
    for (int y = 0; y < lines.height(); ++y)
        for (int x = 0; x < lines.width(); ++x)
            if (lines.pixelColor(x, y).red() > 200 && lines.pixelColor(x, y).green() < 80)
                leftmost = std::min(leftmost, x);
    EXPECT_GE(leftmost, 12);
    EXPECT_LT(leftmost, 20);
    // A null text clears the prompt.
    layout.SetWndPromptText(0, nullptr);
    EXPECT_TRUE(Window(0)->PromptText().empty());
}

}  // namespace

namespace {

class RegistrationTest : public LayoutTest {
protected:
    // Does not call LayoutTest::SetUp, so the test decides what is registered before
    // ReserveWindows.
    void SetUp() override { Open(801, 601, 0); }
};

// Buttons and the slider registered before the reserve reach every cell made
// later; those registered after reach only the cells active at the call.
TEST_F(RegistrationTest, CellsMadeLaterCarryWhatWasRegisteredBefore) {
    const QImage picture = Solid(20, 16, Qt::darkGray);
    layout.AddToolButton(1401, 1301, 8, -5, picture, nullptr, 0);
    layout.SetToolStripSlider(1201, 1501, 220, 8, Solid(300, 10, Qt::gray), Solid(10, 10, Qt::white), nullptr,
                              &picture);
    layout.ReserveWindows(36);
    layout.AddToolButton(1402, 1302, 40, -5, picture, nullptr, 0);
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    // Cell 0 was active when the second button was added, so it has both. Cell 1 was still in the
    // pool and has only the first.
    EXPECT_EQ(2, Window(0)->ButtonCount());
    EXPECT_EQ(1, Window(1)->ButtonCount());
    EXPECT_NE(nullptr, Window(1)->Slider());
    EXPECT_NE(nullptr, Window(20)->Slider());  // a pooled cell
    // A split and its way back recreate the surface, the buttons and the slider.
    layout.SplitCell(1, 2, 2);
    // The split cell itself has no slider while its sub-windows fill it.
    EXPECT_EQ(nullptr, layout.ActiveCell(1)->Slider());
    EXPECT_EQ(2, Window(1)->ButtonCount());  // a sub-window made now has every registered button
    layout.SplitCell(1, 1, 1);
    // Cell 1 had one button before the split and has two now, since its controls are built again
    // from everything registered so far.
    EXPECT_EQ(2, Window(1)->ButtonCount());
    EXPECT_NE(nullptr, Window(1)->Slider());
    EXPECT_NE(nullptr, Window(1)->Surface());
}

}  // namespace
