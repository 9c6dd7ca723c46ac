// The picture slider with real mouse events: dragging the thumb reports
// ISN_POSCHANGING on every move and NM_RELEASEDCAPTURE on release, the
// available limit stops the thumb, track clicks page, the tip shows the position.
#include "controls/CToolTipCtrl.h"
#include "controls/CZImgSliderCtrl.h"
#include "controls/CZThumbButton.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/ui/DialogItems.h"

#include <QHelpEvent>
#include <QToolTip>

#include <cwchar>

namespace {

QImage Picture(int w, int h, QColor colour) {
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return picture;
}

// The track is 220 pixels wide and the thumb 20, which leaves 200 pixels of travel for positions 0
// to 100: two pixels for each position. The sums in the tests rest on this.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(260, 60);
        slider = new CZImgSliderCtrl(&parent);
        slider->SetSharedBkImage(&background);
        slider->SetSharedThumbImages(&thumb, &thumbHot);
        // The rectangle is 10 x 10, but the slider takes the background picture's size, as the
        // first test shows; its left and top are what count.
        slider->Create(WS_CHILD | WS_VISIBLE, RECT{10, 20, 20, 30}, &parent, 5999);
        slider->SetRange(0, 100);
        slider->SetAvailablePos(100);
        slider->SetFillImage(&fill);
        // Stands in for the parent window's message handler. It reads the position while the
        // report is being handled, which shows whether the slider updated it before sending.
        parent.answer = [this](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
            if (msg == WM_NOTIFY) {
                const auto* header = reinterpret_cast<const NMHDR*>(lParam);
                codes.push_back(header->code);
                if (header->code == ISN_POSCHANGING) positionsSeen.push_back(slider->GetPos());
                return parentAnswer;
            }
            return 0;
        };
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    int Count(UINT code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

    // Drags the thumb from its centre by dx in steps of 10 pixels; the cursor
    // moves on the screen while the thumb follows it.
    void Drag(int dx) {
        CZThumbButton* t = slider->GetThumb();
        const QPoint start(t->width() / 2, t->height() / 2);
        const QPoint startGlobal = t->mapToGlobal(start);
        QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, start);
        EXPECT_TRUE(slider->IsDragging());
        // The pointer is tracked in screen coordinates because the thumb moves under it. The
        // position inside the thumb is worked out afresh for each event; a fixed local one would
        // lose the distance already travelled.
        QPoint global = startGlobal;
        // The division drops a remainder: a drag by 45 would make 4 moves and end at 40.
        const int steps = std::abs(dx) / 10;
        for (int i = 0; i < steps; ++i) {
            global.rx() += dx > 0 ? 10 : -10;
            QMouseEvent move(QEvent::MouseMove, t->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(t, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, t->mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(t, &release);
        EXPECT_FALSE(slider->IsDragging());
    }

    // The slider is given pointers to these pictures. They are declared before the parent, so that
    // the parent and its slider are destroyed first.
    QImage background = Picture(220, 16, QColor(60, 60, 70));
    QImage thumb = Picture(20, 16, QColor(200, 200, 210));
    QImage thumbHot = Picture(20, 16, QColor(255, 255, 255));
    QImage fill = Picture(220, 16, QColor(90, 160, 60));
    CRecordingParent parent;
    CZImgSliderCtrl* slider = nullptr;  // owned by parent
    std::vector<UINT> codes;
    std::vector<int> positionsSeen;
    LRESULT parentAnswer = 0;
};

TEST_F(SliderTest, TakesItsPicturesSizes) {
    EXPECT_EQ(slider->size(), QSize(220, 16));
    EXPECT_EQ(slider->GetThumb()->size(), QSize(20, 16));
    EXPECT_EQ(GetDlgCtrlID(slider->GetThumb()), 100);
    EXPECT_EQ(GetDlgItem(&parent, 5999), slider);
    slider->SetPos(50);
    EXPECT_EQ(slider->GetThumb()->x(), 100);
    SaveScreenshot(*slider, "slider_middle");
}

TEST_F(SliderTest, DraggingReportsEveryMoveAndTheRelease) {
    // Six moves of 10 pixels, each worth 5 positions, so the first report sees 5 and the last one
    // 30.
    Drag(60);
    EXPECT_EQ(Count(ISN_POSCHANGING), 6);
    EXPECT_EQ(Count(NM_RELEASEDCAPTURE), 1);
    EXPECT_EQ(codes.back(), NM_RELEASEDCAPTURE);
    EXPECT_EQ(slider->GetPos(), 30);  // 60 of 200 pixels
    ASSERT_EQ(positionsSeen.size(), 6u);
    EXPECT_EQ(positionsSeen.front(), 5) << "the position is updated before the report";
    EXPECT_EQ(slider->GetThumb()->x(), 60);
}

TEST_F(SliderTest, TheParentsAnswerDoesNotHoldTheThumb) {
    // Set before the drag, so that every report of it is answered with 1.
    parentAnswer = 1;  // the report carries no answer: a non-zero one vetoes nothing
    Drag(40);
    EXPECT_EQ(slider->GetPos(), 20);
    EXPECT_EQ(Count(ISN_POSCHANGING), 4);
}

TEST_F(SliderTest, TheAvailableLimitStopsTheThumb) {
    slider->SetAvailablePos(40);
    SaveScreenshot(*slider, "slider_limit");
    // 200 pixels would lead to position 100; the limit of 40 holds the thumb back.
    Drag(200);
    EXPECT_EQ(slider->GetPos(), 40) << "a drag beyond the limit gives the limit";
    for (int p : positionsSeen) EXPECT_LE(p, 40);
    Drag(-300);
    EXPECT_EQ(slider->GetPos(), 0) << "a drag past the start stops at the minimum";
    EXPECT_EQ(slider->GetThumb()->x(), 0);
}

TEST_F(SliderTest, TrackClicksPage) {
    slider->SetPos(50);
    // The thumb stands at x = 100 for position 50. A click left of it takes one page of 5 off, and
    // the later click at x = 200 puts it back.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    EXPECT_EQ(slider->GetPos(), 45);
    EXPECT_EQ(Count(NM_RELEASEDCAPTURE), 1);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(200, 8));
    EXPECT_EQ(slider->GetPos(), 50);

    slider->SetAvailablePos(60);
    // Returns 5, the step of the clicks above. From here a click jumps to its place instead of
    // paging: the one at x = 0 takes the slider from 59 straight to 0, where a page would give 54.
    EXPECT_EQ(slider->SetPageStep(-1), 5);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(180, 8));
    EXPECT_EQ(slider->GetPos(), 59) << "a click beyond the limit gives the limit minus 1";
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(0, 8));
    EXPECT_EQ(slider->GetPos(), 0);

    slider->SetAvailablePos(0);
    codes.clear();
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(150, 8));
    EXPECT_TRUE(codes.empty()) << "without an available limit the track does nothing";
}

TEST_F(SliderTest, TheTipShowsThePositionUnlessTheParentSaysOtherwise) {
    CToolTipCtrl tips;
    slider->SetThumbToolTip(&tips);
    // The fixture's parent handler writes no text, so the tip falls back on the position.
    slider->SetPos(37);
    CZThumbButton* t = slider->GetThumb();
    EXPECT_EQ(tips.TextFor(t, QPoint(5, 5)), L"37");

    parent.answer = [](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        // The code is compared only after the message is known to be WM_NOTIFY; for other messages
        // lParam need not point to such a structure.
        if (msg == WM_NOTIFY && info->hdr.code == TTN_NEEDTEXTW) {
            // The thumb's own id is 100. The parent sees the slider's id, so it can tell several
            // sliders apart.
            EXPECT_EQ(info->hdr.idFrom, 5999u) << "the slider forwards as itself";
            std::wcscpy(info->szText, L"00:37");
        }
        return 0;
    };
    EXPECT_EQ(tips.TextFor(t, QPoint(5, 5)), L"00:37");
}

// The track of 120 pixels less the knob of 20 leaves 100 pixels, one for each position, counted
// from the bottom: y = 100 - position.
TEST_F(SliderTest, VerticalSliderGrowsUpwards) {
    QImage tall = Picture(16, 120, QColor(60, 60, 70));
    QImage knob = Picture(16, 20, QColor(220, 220, 220));
    // A local with a parent: it goes at the end of the test, before the fixture's parent, and
    // before the two pictures it points to.
    CZImgSliderCtrl vertical(&parent);
    vertical.SetHorizontal(FALSE);
    vertical.SetSharedBkImage(&tall);
    vertical.SetSharedThumbImages(&knob, &knob);
    vertical.SetRange(0, 100);
    vertical.SetAvailablePos(100);
    vertical.SetPos(0);
    EXPECT_EQ(vertical.GetThumb()->y(), 100);
    vertical.SetPos(100);
    EXPECT_EQ(vertical.GetThumb()->y(), 0);
    vertical.EnableSlider(FALSE);
    EXPECT_FALSE(vertical.isEnabled());
    EXPECT_FALSE(vertical.GetThumb()->isVisible());
}

}  // namespace
