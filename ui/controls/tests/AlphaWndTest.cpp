// The area editor over a video picture with real mouse events: drawing,
// selecting, moving and clearing areas, the WM_AREA_CHANGED reports and the
// overlays that show the areas over the editor's picture.
#include "controls/CAlphaWnd.h"
#include "controls/CAlphaWndCluster.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/ui/WindowMessage.h"

#include <memory>

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Puts a fresh editor of 352 by 288 in a recording parent. Its reference size is 704 by 576, so
// given and reported rectangles are twice the client ones unless a test sets another reference.
class AlphaWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(372, 308);
        parent.move(100, 80);
        // TRUE selects the mode in which a double-click clears all areas and arms drawing again.
        // AlphaWndClusterQuiet passes FALSE and sees only the area under the pointer go.
        cluster = new CAlphaWndCluster(TRUE, &parent);
        cluster->setGeometry(10, 10, 352, 288);
        cluster->SetReferenceSize(704, 576);
        parent.answer = [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg == WM_AREA_CHANGED) {
                // The receiver owns the posted rectangle.
                std::unique_ptr<RECT> rect(reinterpret_cast<RECT*>(lParam));
                // Copies the rectangle, because it is freed when this block ends. The parent's own
                // message list still holds the old lParam, so a test must read rectangles from
                // reports and not follow that pointer.
                reports.push_back({wParam, rect ? *rect : RECT{}});
            }
            return 0;
        };
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    // Moves in four equal steps, so the editor sees a path and not a single jump. From (40,30) to
    // (140,90) the moves arrive at (65,45), (90,60), (115,75) and (140,90).
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(cluster, Qt::LeftButton, Qt::NoModifier, from);
        const int steps = 4;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            // Built by hand so that the event says the left button is held while no button has
            // just changed, which is what a move during a drag looks like.
            QMouseEvent move(QEvent::MouseMove, at, cluster->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(cluster, &move);
        }
        QTest::mouseRelease(cluster, Qt::LeftButton, Qt::NoModifier, to);
        // Delivers the posted reports, so the caller can read them as soon as Drag returns.
        DispatchPending();
    }

    struct Report {
        WPARAM wParam;
        RECT rect;
    };
    CRecordingParent parent;
    CAlphaWndCluster* cluster = nullptr;  // owned by parent
    std::vector<Report> reports;
};

TEST_F(AlphaWndTest, AreasAreScaledBothWays) {
    // The first rectangle is halved to client coordinates 50, 50, 150, 100 and doubled again by
    // GetAreas. The second has no width.
    const RECT given[] = {{100, 100, 300, 200}, {0, 0, 0, 50}};
    ASSERT_TRUE(cluster->SetAreas(given, 2));
    ASSERT_EQ(cluster->GetAreaCount(), 1) << "empty rectangles are skipped";
    EXPECT_TRUE(SameRect(cluster->GetAreaClientRect(0), RECT{50, 50, 150, 100}));
    EXPECT_EQ(cluster->GetArea(0)->parentWidget(), cluster) << "the overlay is a part of the editor";
    EXPECT_EQ(cluster->GetArea(0)->geometry(), QRect(50, 50, 100, 50)) << "the overlay stands over its place";
    RECT back[5] = {};
    EXPECT_EQ(cluster->GetAreas(back, 5), 1);
    EXPECT_TRUE(SameRect(back[0], RECT{100, 100, 300, 200}));

    const RECT six[] = {{0, 0, 10, 10},  {20, 0, 30, 10}, {40, 0, 50, 10},
                        {60, 0, 70, 10}, {80, 0, 90, 10}, {100, 0, 110, 10}};
    cluster->SetAreas(six, 6);
    EXPECT_EQ(cluster->GetAreaCount(), 6) << "the maximum is not applied to given areas";
    // The buffer size passed in limits the result: six areas exist, but five are written and
    // counted.
    EXPECT_EQ(cluster->GetAreas(back, 5), 5);
}

TEST_F(AlphaWndTest, DrawingAnAreaReportsItAndDisarms) {
    // Arming lasts for one area here. The drag draws 40, 30, 140, 90 in client coordinates, and
    // the report doubles each value.
    cluster->SetDrawingArmed(true);
    Drag(QPoint(40, 30), QPoint(140, 90));
    ASSERT_EQ(cluster->GetAreaCount(), 1);
    EXPECT_FALSE(cluster->IsDrawingArmed());
    EXPECT_TRUE(SameRect(cluster->GetAreaClientRect(0), RECT{40, 30, 140, 90}));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().wParam, 0u);
    EXPECT_TRUE(SameRect(reports.back().rect, RECT{80, 60, 280, 180})) << "reported in picture coordinates";
    // The editor as the screen shows it: its overlay over its face.
    cluster->SetAreaText(L"1", RGB(255, 255, 0), TRUE, 1);
    parent.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/controls_alpha_editor.png");
    // Removes the label again before the pixels are sampled, so that it cannot cover one of them.
    cluster->SetAreaText(L"", 0, TRUE, 1);

    // A green two-pixel frame; inside it, what the editor paints beneath.
    const QImage drawn = cluster->grab().toImage();
    // The point (20,20) lies outside the area and gives the colour of the bare editor, against
    // which the inside of the area is compared further down.
    const QColor face = drawn.pixelColor(20, 20);
    EXPECT_NE(face, QColor(0, 255, 0));
    EXPECT_EQ(drawn.pixelColor(40, 50), QColor(0, 255, 0));
    EXPECT_EQ(drawn.pixelColor(41, 50), QColor(0, 255, 0));
    // The right edge of the area is exclusive: with right at 140 the last frame column is 139.
    EXPECT_EQ(drawn.pixelColor(139, 50), QColor(0, 255, 0));
    EXPECT_EQ(drawn.pixelColor(90, 30), QColor(0, 255, 0));
    EXPECT_EQ(drawn.pixelColor(90, 60), face) << "the picture beneath shows through the area";
}

TEST_F(AlphaWndTest, AClickWithoutMovingDropsTheAreaAndStaysArmed) {
    cluster->SetDrawingArmed(true);
    QTest::mouseClick(cluster, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    DispatchPending();
    EXPECT_EQ(cluster->GetAreaCount(), 0);
    EXPECT_TRUE(cluster->IsDrawingArmed());
    // The press and release together give a single report. Its wParam is 1, where the drawn area
    // in the test above reported 0.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].wParam, 1u);
}

TEST_F(AlphaWndTest, SelectingAndMovingAnArea) {
    // Makes the reference equal to the client size, so coordinates are one to one and a reported
    // rectangle can be compared with the client one directly.
    cluster->SetReferenceSize(352, 288);
    // The two areas share 60 to 120 across and 40 to 80 down. The point (80,60) used below lies in
    // both, and (180,140) only in the second.
    const RECT given[] = {{20, 20, 120, 80}, {60, 40, 200, 150}};
    cluster->SetAreas(given, 2);
    // A click in the overlap selects the area created first.
    QTest::mouseClick(cluster, Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
    EXPECT_EQ(cluster->GetSelectedArea(), cluster->GetArea(0));
    EXPECT_TRUE(cluster->GetArea(0)->IsSelected());
    // Samples the left frame of the overlay, which is red for a selected area instead of green.
    EXPECT_EQ(cluster->GetArea(0)->Composed().pixelColor(0, 10), QColor(255, 0, 0));
    // A click in the second area's own part selects it; the overlap then keeps it.
    QTest::mouseClick(cluster, Qt::LeftButton, Qt::NoModifier, QPoint(180, 140));
    EXPECT_EQ(cluster->GetSelectedArea(), cluster->GetArea(1));
    EXPECT_FALSE(cluster->GetArea(0)->IsSelected());
    QTest::mouseClick(cluster, Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
    EXPECT_EQ(cluster->GetSelectedArea(), cluster->GetArea(1));

    // Dragged beyond the right edge it stops there and keeps its size.
    reports.clear();
    // The drag asks for 190 pixels to the right, which would put the right edge at 390. It is held
    // at 352, so the left edge ends at 212 and the width stays 140.
    Drag(QPoint(150, 100), QPoint(340, 110));
    const RECT moved = cluster->GetAreaClientRect(1);
    EXPECT_EQ(moved.right, 352);
    EXPECT_EQ(moved.right - moved.left, 140);
    EXPECT_EQ(moved.bottom - moved.top, 110);
    ASSERT_GE(reports.size(), 2u) << "one report when the move starts, more while it moves";
    EXPECT_TRUE(SameRect(reports.back().rect, moved));
    EXPECT_EQ(cluster->GetArea(1)->geometry().topLeft(), QPoint(moved.left, moved.top));
}

TEST_F(AlphaWndTest, DoubleClickClearsAndRearmsInNotifyMode) {
    const RECT given[] = {{100, 100, 300, 200}};
    cluster->SetAreas(given, 1);
    // The point lies outside the area, whose client rectangle is 50, 50, 150, 100, and the
    // double-click still clears it.
    QTest::mouseDClick(cluster, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    DispatchPending();
    EXPECT_EQ(cluster->GetAreaCount(), 0);
    EXPECT_TRUE(cluster->IsDrawingArmed());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().wParam, 1u);
}

TEST(AlphaWndClusterQuiet, DoubleClickDeletesTheAreaUnderIt) {
    QWidget parent;
    parent.resize(200, 200);
    // Declared after the parent, so it is destroyed first and takes itself off the parent's child
    // list. In the other order the parent would delete an object on the stack.
    CAlphaWndCluster cluster(FALSE, &parent);
    cluster.setGeometry(0, 0, 200, 200);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const RECT given[] = {{10, 10, 50, 50}, {100, 100, 150, 150}};
    cluster.SetAreas(given, 2);
    QTest::mouseDClick(&cluster, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    ASSERT_EQ(cluster.GetAreaCount(), 1);
    EXPECT_TRUE(SameRect(cluster.GetAreaClientRect(0), RECT{10, 10, 50, 50}));

    // The last argument counts areas from 1, whereas GetArea counts from 0. With one area left, 0
    // and 2 are both out of range.
    cluster.SetAreaText(L"1", RGB(255, 255, 0), TRUE, 1);
    EXPECT_EQ(cluster.GetArea(0)->GetText(), L"1");
    cluster.SetAreaText(L"x", 0, TRUE, 0);
    cluster.SetAreaText(L"x", 0, TRUE, 2);
    EXPECT_EQ(cluster.GetArea(0)->GetText(), L"1") << "numbers outside 1..count change nothing";

    cluster.ShowAreas(SW_HIDE);
    EXPECT_FALSE(cluster.GetArea(0)->isVisible());
    cluster.ShowAreas(SW_SHOW);
    EXPECT_TRUE(cluster.GetArea(0)->isVisible());
    parent.hide();
    EXPECT_FALSE(cluster.GetArea(0)->isVisible()) << "the overlays go with the editor's window";

    // Replaces the area that was there: the count stays at 1 and the rectangle fills the editor,
    // even though the window is hidden at this point.
    cluster.AddFullArea();
    EXPECT_EQ(cluster.GetAreaCount(), 1);
    EXPECT_TRUE(SameRect(cluster.GetAreaClientRect(0), RECT{0, 0, 200, 200}));
}

}  // namespace
