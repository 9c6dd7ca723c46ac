// The schedule bar and the week editor under real mouse events (offscreen):
// a drag arms what it sweeps, a click without movement keeps the bar pressed
// until the next release, a double-click flips a run, the tooltip names the
// run under the mouse. The week editor's picture is kept in the test artifacts.
#include <gtest/gtest.h>

#include <array>

#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include "controls/CToolTipCtrl.h"
#include "language/IZLanguage.h"
#include "pages/CWeekTimeSegWnd.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/testing/QtTestEnvironment.h"

namespace {

// 96 quarter hours at 5 pixels each make up the 480.
constexpr int kCell = 5;  // a bar of 480 pixels has cells 5 wide

class ScheduleBarTest : public ::testing::Test {
protected:
    // The bar fills its owner from the corner, so points in one are points in the other. The tests
    // begin only once the window is exposed, as the mouse events need a window that is really
    // there.
    void SetUp() override {
        bar = new CTimeSegWnd(&owner);
        bar->setGeometry(0, 0, 96 * kCell, 40);
        owner.resize(96 * kCell, 40);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    // The point in the middle of a cell's box.
    static QPoint At(int cell) { return QPoint(cell * kCell + 2, 30); }
    // The event is built by hand because QTest's mouse move takes no buttons, and here the test
    // must decide whether one is held.
    void Move(QPoint to, Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    // Stops halfway before it reaches the target, so the bar sees a movement in progress and not a
    // single jump.
    void Drag(int fromCell, int toCell) {
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, At(fromCell));
        Move((At(fromCell) + At(toCell)) / 2, Qt::LeftButton);
        Move(At(toCell), Qt::LeftButton);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, At(toCell));
    }
    std::vector<int> Armed() const {
        std::vector<int> cells;
        for (int i = 0; i < kDayCells; ++i)
            if (bar->Cells()[static_cast<size_t>(i)]) cells.push_back(i);
        return cells;
    }
    // Both ends are included; with first greater than last the result is empty.
    static std::vector<int> Range(int first, int last) {
        std::vector<int> cells;
        for (int i = first; i <= last; ++i) cells.push_back(i);
        return cells;
    }

    QWidget owner;
    CTimeSegWnd* bar = nullptr;  // owned by owner
};

TEST_F(ScheduleBarTest, DragArmsTheSweptCellsAndReadsBackAsSegments) {
    // Cells 32 to 36 begin at 8:00 (32 * 15 = 480 minutes) and end where cell 37 would start, at
    // 9:15.
    Drag(32, 36);
    EXPECT_EQ(Armed(), Range(32, 36));
    EXPECT_EQ(bar->DragState(), 0);
    // Arms 70 to 89 without the pressed cell 90, so the run reads back as 17:30 to 22:30.
    Drag(90, 70);  // backwards
    TimeSegment segments[4];
    ASSERT_EQ(bar->GetSegments(segments, 4), 2);
    EXPECT_EQ(segments[0].startHour, 8);
    EXPECT_EQ(segments[0].endHour, 9);
    EXPECT_EQ(segments[0].endMinute, 15);
    EXPECT_EQ(segments[1].startHour * 60 + segments[1].startMinute, 70 * 15);
    EXPECT_EQ(segments[1].endHour * 60 + segments[1].endMinute, 90 * 15) << "the pressed cell lies right of its anchor";

    // A drag over armed cells keeps them: it only adds.
    Drag(30, 33);
    EXPECT_EQ(Armed().front(), 30);
    // 30 to 33 joins 32 to 36 into 7 cells, and the 20 cells of the backward drag are still there:
    // 27 in all.
    EXPECT_EQ(Armed().size(), Range(30, 36).size() + Range(70, 89).size());
}

TEST_F(ScheduleBarTest, PressOutsideTheCellsOrOnTheHourStripDoesNothing) {
    // The press lands on the hour strip, so the later move and release over the cells have no drag
    // to continue.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(40, 5));
    Move(QPoint(200, 30), Qt::LeftButton);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 30));
    EXPECT_TRUE(Armed().empty());
    EXPECT_EQ(bar->DragState(), 0);
}

TEST_F(ScheduleBarTest, ClickWithoutMovementKeepsThePressUntilTheNextRelease) {
    // Press and release hit the same point. The release does not end the drag, since nothing moved
    // in between, and a press alone arms no cell.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, At(10));
    EXPECT_EQ(bar->DragState(), 1);
    EXPECT_TRUE(Armed().empty());
    Move(At(14), Qt::NoButton);  // no button held: the range still extends
    EXPECT_EQ(Armed(), Range(10, 14));
    // The press of this second click does not set a new anchor: the run still begins at 10, and
    // the release ends it at 15.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, At(15));
    EXPECT_EQ(bar->DragState(), 0);
    EXPECT_EQ(Armed(), Range(10, 15));
}

TEST_F(ScheduleBarTest, DoubleClickFlipsTheRunUnderIt) {
    Drag(40, 47);
    // Cell 44 lies inside the run, and all of 40 to 47 is cleared, not just the cell hit. No press
    // is left pending, unlike after a single click.
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, At(44));
    EXPECT_TRUE(Armed().empty()) << "an armed run is cleared";
    EXPECT_EQ(bar->DragState(), 0);
    Drag(40, 47);
    // Cell 60 is in the gap from 48 to 95. Arming that gap joins it to the run that ends at 47.
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, At(60));
    EXPECT_EQ(Armed(), Range(40, 95)) << "a gap is armed to the neighbour and the end of the day";
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5));
    EXPECT_EQ(Armed(), Range(40, 95)) << "the hour strip flips nothing";
}

TEST_F(ScheduleBarTest, TooltipNamesTheRunUnderTheMouse) {
    CToolTipCtrl tips;
    bar->SetToolTip(&tips, L"");
    // 22:00 is cell 88, so the segment covers 88 to 95 and cell 90 lies within it.
    bar->SetSegments(1, std::array<TimeSegment, 1>{TimeSegment{1, 22, 0, 0, 24, 0, 0}}.data());
    Move(At(90), Qt::NoButton);
    EXPECT_EQ(tips.TextFor(bar, At(90)), L"22:00-24:00");
    // The move comes first because the tip follows the mouse. Cell 20, at 5:00, is free, and the
    // text of the last run must not remain.
    Move(At(20), Qt::NoButton);
    EXPECT_EQ(tips.TextFor(bar, At(20)), L"") << "no run, no tip";
}

TEST(WeekEditor, RowsCarryTheScheduleTheirDaysAndAPicture) {
    QWidget page;
    page.resize(560, 340);
    auto* editor = new CWeekTimeSegWnd(&page);
    editor->setGeometry(39, 60, 521, 280);
    IZLanguage* language = ZevoCreateLanguage();
    const std::string texts = std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml";
    ASSERT_NE(language->Load(texts.c_str(), TRUE), -1) << texts;
    CToolTipCtrl tips;
    editor->LabelRows(language, &tips);
    // Released before the rows are looked at, so their labels must not depend on the language
    // object any longer.
    language->Release();

    // Zeroed, so that every slot not set below is disabled.
    WeekSchedule schedule{};
    schedule.days[0][0] = TimeSegment{1, 0, 0, 0, 24, 0, 0};
    schedule.days[3][0] = TimeSegment{1, 8, 10, 0, 9, 20, 0};
    schedule.days[3][1] = TimeSegment{1, 13, 0, 0, 17, 30, 0};
    schedule.days[7][3] = TimeSegment{1, 20, 0, 0, 22, 0, 0};  // a late slot moves to the front
    editor->SetSchedule(schedule, 8, 4);
    EXPECT_EQ(GetDlgItem(editor, 6103), editor->Row(3));
    EXPECT_EQ(editor->Row(1)->accessibleName(), "Monday");

    WeekSchedule back{};
    std::vector<int> runs;
    // Gives the number of runs per day next to the segments: two for day 3, one each for days 0
    // and 7.
    editor->GetSchedule(runs, back, 8, 4);
    EXPECT_EQ(runs, (std::vector<int>{1, 0, 0, 2, 0, 0, 0, 1}));
    EXPECT_EQ(back.days[0][0].endHour, 24);
    // 8:10 to 9:20 went in. The start moves down to 8:00, and the quarter from 9:15 is not filled
    // to its last minute, so the end comes back as 9:15.
    EXPECT_EQ(back.days[3][0].startMinute, 0);
    EXPECT_EQ(back.days[3][0].endMinute, 15);
    // The rows hold cells and not slot numbers, so the segment from slot 3 comes back in slot 0
    // and slot 3 is disabled.
    EXPECT_EQ(back.days[7][0].startHour, 20);
    EXPECT_EQ(back.days[7][3].enable, 0);

    page.show();
    // The directory must exist before the picture is saved, as QPixmap::save creates none.
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(page.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/schedule_week_editor.png"));
}

}  // namespace
