// The picture scroll bars of the report list with real mouse events: line
// steps on arrow clicks and holds, page steps on the channel, thumb drags,
// and messages to the parent when no list owns the bar.
#include "controls/CZHScrollbar.h"
#include "controls/CZListCtrl.h"
#include "controls/CZVScrollbar.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/ui/DialogItems.h"

#include <QElapsedTimer>

namespace {

// The list holds 60 rows and 200 + 300 = 500 pixels of columns in a 320 x 240 area, so there is
// more than fits in both directions and both bars have something to scroll.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(320, 240);
        list = new CZListCtrl(&parent);
        list->setGeometry(0, 0, 320, 240);
        list->SetSkinnedScrollBars(true, true);
        list->Init(FALSE);
        list->InsertColumn(0, L"Channel", LVCFMT_LEFT, 200);
        list->InsertColumn(1, L"Device", LVCFMT_LEFT, 300);
        for (int r = 0; r < 60; ++r) list->InsertItem(r, L"Channel " + std::to_wstring(r));
        parent.show();
        // The click points below are worked out from the bar's size, so the window has to be on
        // the screen and laid out before a test reads it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        bar = list->GetVScrollbar();
        ASSERT_NE(bar, nullptr);
    }

    // A point 4 pixels above the bottom edge, inside the down arrow. It is worked out at each
    // call, so it follows the bar's present size.
    QPoint SecondArrow() const { return QPoint(bar->width() / 2, bar->height() - 4); }

    CRecordingParent parent;
    CZListCtrl* list = nullptr;  // owned by parent
    CZVScrollbar* bar = nullptr;
};

TEST_F(ScrollBarTest, TheListWearsThePictureBars) {
    EXPECT_EQ(list->verticalScrollBar(), bar);
    EXPECT_EQ(list->horizontalScrollBar(), list->GetHScrollbar());
    EXPECT_EQ(GetDlgCtrlID(bar), 65557);
    EXPECT_EQ(GetDlgCtrlID(list->GetHScrollbar()), 65556);
    EXPECT_EQ(bar->width(), bar->Thickness()) << "as wide as its pictures";
    EXPECT_TRUE(bar->ThumbShown());
    SaveScreenshot(parent, "list_scrollbars");
}

TEST_F(ScrollBarTest, AClickOnAnArrowStepsOnRelease) {
    // Press and release are sent separately, so that the value can be read while the button is
    // still down.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, SecondArrow());
    EXPECT_EQ(bar->value(), 0) << "nothing before the release";
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, SecondArrow());
    EXPECT_EQ(bar->value(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, 4));
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsAfterTheDelay) {
    QElapsedTimer held;
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, SecondArrow());
    held.start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar->value() >= 1; }, 5000));
    // The clock starts just after the press, so it can read slightly less than the bar's own
    // timer. The bound is therefore 5 ms under 250 + 50 = 300, and the next one 5 ms under 350.
    // There is no tight upper bound, as a busy machine may be late.
    EXPECT_GE(held.elapsed(), 295) << "the first repeat comes 50 ms after the 250-ms delay";
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar->value() >= 2; }, 5000));
    EXPECT_GE(held.elapsed(), 345) << "then one step every 50 ms";
    // Read directly before the release, with no waiting in between, so a timer step is not
    // mistaken for the release's own step.
    const int before = bar->value();
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, SecondArrow());
    EXPECT_EQ(bar->value(), before + 1) << "one more on release over the arrow";
    // 120 ms covers two repeat intervals of 50 ms, so a timer that was still running would show in
    // the value.
    QTest::qWait(120);
    EXPECT_EQ(bar->value(), before + 1) << "the repeat stops with the release";
}

TEST_F(ScrollBarTest, ChannelClicksPageTowardsThePointer) {
    const int page = bar->pageStep();
    // With the thumb at the top, a point 40 pixels above the bottom lies in the channel between
    // thumb and down arrow, and the click pages down.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 40));
    EXPECT_EQ(bar->value(), page);
    const int thumbAt = bar->ThumbPosition();
    EXPECT_GT(thumbAt, 16) << "the thumb moved down";
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, thumbAt - 2));
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ScrollBarTest, DraggingTheThumbScrollsTheList) {
    const int first = bar->ThumbPosition();
    const QPoint grip(bar->width() / 2, first + 5);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    const QPoint to(grip.x(), bar->height() / 2);
    // The event names the left button as held, which makes the move a drag.
    QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    // The exact value depends on the thumb's length, so the middle of the bar is only expected to
    // land between a quarter and three quarters of the range.
    EXPECT_GT(bar->value(), bar->maximum() / 4);
    EXPECT_LT(bar->value(), bar->maximum() * 3 / 4);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
    const int topRow = list->indexAt(QPoint(5, 5)).row();
    EXPECT_EQ(topRow, bar->value()) << "the list scrolled to the bar's position";

    // Scrolling the list by itself moves the thumb too.
    list->scrollToTop();
    EXPECT_EQ(bar->ThumbPosition(), first);
}

// With the range 0 to 0 the value cannot change, so the recorded messages are the only sign of the
// clicks. At y = 195 of 200 the click meets the down arrow; y = 100 is channel and, without a
// thumb to compare with, counts as page down.
TEST(SkinScrollBarAlone, WithoutAListItTellsItsParent) {
    CRecordingParent parent;
    parent.resize(100, 200);
    auto* bar = new CZVScrollbar(&parent);
    bar->setGeometry(0, 0, 14, 200);
    bar->setRange(0, 0);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_FALSE(bar->ThumbShown()) << "nothing to scroll: no thumb";
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(7, 195));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(7, 100));
    ASSERT_EQ(parent.messages.size(), 2u);
    EXPECT_EQ(parent.messages[0].msg, WM_VSCROLL);
    EXPECT_EQ(parent.messages[0].wParam, SB_LINEDOWN) << "the arrows still step";
    EXPECT_EQ(parent.messages[1].wParam, SB_PAGEDOWN);
    SaveScreenshot(*bar, "vscroll_no_thumb");
}

}  // namespace
