// One day of a schedule as cells: segments to cells and back, as the bar
// fills itself from a device's record and writes its runs into the record.
#include <gtest/gtest.h>

#include "pages/ScheduleCells.h"

namespace {

// The enable flag is the first member of the record but the last argument here, so that most cases
// can omit it. Seconds are 0 at both ends.
TimeSegment Seg(int sh, int sm, int eh, int em, int enable = 1) { return TimeSegment{enable, sh, sm, 0, eh, em, 0}; }

// Compares the seconds as well, so an end of 23:59:59 would not pass for 24:00:00.
bool SameSegment(const TimeSegment& a, const TimeSegment& b) {
    return a.enable == b.enable && a.startHour == b.startHour && a.startMinute == b.startMinute &&
           a.startSecond == b.startSecond && a.endHour == b.endHour && a.endMinute == b.endMinute &&
           a.endSecond == b.endSecond;
}

TEST(ScheduleCells, SegmentsRoundTripThroughQuarterHours) {
    // For 8:10 to 9:20 the start lies in the quarter from 8:00 and arms it. The end lies in the
    // quarter from 9:15, whose last minute is 9:29, so that one stays free. An end at 8:59 is the
    // last minute of its quarter and gives 9:00; one at 8:13 misses 8:14 and arms nothing.
    const struct {
        const char* what;
        TimeSegment in;
        TimeSegment out;  // the first slot written back
    } cases[] = {
        {"start moves down, end counts only in its last minute", Seg(8, 10, 9, 20), Seg(8, 0, 9, 15)},
        {"an end in the last minute of its quarter counts", Seg(8, 0, 8, 59), Seg(8, 0, 9, 0)},
        {"a full hour", Seg(8, 0, 9, 0), Seg(8, 0, 9, 0)},
        {"shorter than its quarter arms nothing", Seg(8, 0, 8, 13), TimeSegment{}},
        {"the whole day ends at 24:00:00", Seg(0, 0, 24, 0), Seg(0, 0, 24, 0)},
        {"a run to midnight ends at 24:00:00", Seg(22, 0, 24, 0), Seg(22, 0, 24, 0)},
        {"a disabled slot arms nothing", Seg(1, 0, 2, 0, 0), TimeSegment{}},
        {"start after end arms nothing", Seg(10, 0, 9, 0), TimeSegment{}},
        {"out-of-range hours stay inside the day", Seg(20, 0, 99, 0), Seg(20, 0, 24, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DayCells cells = SegmentsToCells(&c.in, 1);
        TimeSegment out[4];
        CellsToSegments(cells, out, 4);
        EXPECT_TRUE(SameSegment(out[0], c.out))
            << out[0].startHour << ":" << out[0].startMinute << "-" << out[0].endHour << ":" << out[0].endMinute;
        // One segment gives at most one run, so the other slots must be empty.
        for (int i = 1; i < 4; ++i) EXPECT_TRUE(SameSegment(out[i], TimeSegment{}));
        // The array is longer than the day. The entries past the last quarter hour must stay 0,
        // even for an end hour of 99.
        for (size_t i = kDayCells; i < cells.size(); ++i) EXPECT_EQ(cells[i], 0);
    }
}

TEST(ScheduleCells, OverlapsMergeRunsAscendAndTheSurplusIsCountedNotWritten) {
    // The first two cover cells 40 to 47 and 44 to 51 and become one run from 10:00 to 13:00. The
    // runs come out in the order of the day, so the 1:00 segment moves from the third slot to the
    // first.
    const TimeSegment in[4] = {Seg(10, 0, 12, 0), Seg(11, 0, 13, 0), Seg(1, 0, 2, 0), Seg(23, 0, 24, 0)};
    TimeSegment out[4];
    EXPECT_EQ(CellsToSegments(SegmentsToCells(in, 4), out, 4), 3);
    EXPECT_TRUE(SameSegment(out[0], Seg(1, 0, 2, 0)));
    EXPECT_TRUE(SameSegment(out[1], Seg(10, 0, 13, 0)));
    EXPECT_TRUE(SameSegment(out[2], Seg(23, 0, 24, 0)));
    EXPECT_TRUE(SameSegment(out[3], TimeSegment{}));

    DayCells five{};
    // Single cells at 0, 10, 20, 30 and 40. The fourth starts at 30 * 15 = 450 minutes, which is
    // 7:30. The returned count may exceed the number of slots, so it must not be used unchecked as
    // an index into them.
    for (int run = 0; run < 5; ++run) five[run * 10] = 1;
    EXPECT_EQ(CellsToSegments(five, out, 4), 5) << "a fifth run is counted";
    EXPECT_TRUE(SameSegment(out[3], Seg(7, 30, 7, 45))) << "and the first four kept";
}

TEST(ScheduleCells, DragAddsCellsByCentreAndNeverFreesOne) {
    DayCells saved{};
    // Lies outside the first drag and must survive it.
    saved[50] = 1;
    // Cells 5 wide: centres at 2, 7, 12, ...; a drag from 10 to 31 covers the centres 12 .. 27.
    DayCells cells = DragCells(saved, 10, 31, 5, 480);
    for (int i = 0; i < kDayCells; ++i) EXPECT_EQ(cells[i] != 0, (i >= 2 && i <= 5) || i == 50) << i;
    // Starts from the saved cells again, not from the last result. The centre of cell 93 is 467
    // and is covered; that of cell 94 is 472, beyond 470.
    cells = DragCells(saved, 470, -40, 5, 480);  // backwards and past the left edge
    for (int i = 0; i < kDayCells; ++i) EXPECT_EQ(cells[i] != 0, i <= 93 || i == 50) << i;
    cells = DragCells(saved, 0, 9999, 5, 480);
    for (int i = 0; i < kDayCells; ++i) EXPECT_EQ(cells[i], 1) << i;
    // A drag far past the right edge stops at the last quarter hour and leaves the spare entry
    // alone.
    EXPECT_EQ(cells[kDayCells], 0);
}

TEST(ScheduleCells, DoubleClickFlipsTheRunAround) {
    DayCells cells{};
    for (int i = 10; i < 20; ++i) cells[i] = 1;
    for (int i = 40; i < 44; ++i) cells[i] = 1;
    // The flips build on each other. This one clears 10 to 19 only and leaves the run at 40 for
    // the next step.
    FlipRun(cells, 15);  // an armed segment is cleared
    for (int i = 0; i < 40; ++i) EXPECT_EQ(cells[i], 0) << i;
    // The gap from 44 to 95 is armed and joins the run from 40 to 43.
    FlipRun(cells, 60);  // a gap is armed up to the neighbour and the end of the day
    for (int i = 0; i < kDayCells; ++i) EXPECT_EQ(cells[i] != 0, i >= 40) << i;
    FlipRun(cells, 0);  // the gap from the start of the day
    for (int i = 0; i < kDayCells; ++i) EXPECT_EQ(cells[i], 1) << i;
    // By now the whole day is one run, so a flip at its last cell clears everything.
    FlipRun(cells, 95);
    for (int i = 0; i < kDayCells; ++i) EXPECT_EQ(cells[i], 0) << i;
}

TEST(ScheduleCells, TipOfTheRunUnderACell) {
    DayCells cells{};
    for (int i = 32; i < 37; ++i) cells[i] = 1;
    for (int i = 92; i < 96; ++i) cells[i] = 1;
    ASSERT_TRUE(RunAtCell(cells, 34));
    // Cells 32 to 36: the tip ends where the last cell ends, at 37 * 15 = 555 minutes or 9:15. The
    // run up to cell 95 ends at 24:00, not at 00:00.
    EXPECT_EQ(RunTipText(*RunAtCell(cells, 34)), L"08:00-09:15");
    EXPECT_EQ(RunTipText(*RunAtCell(cells, 95)), L"23:00-24:00");
    // The first cell after the run no longer belongs to it. Cells before or after the day give no
    // run either, so a caller may pass a position outside the bar.
    EXPECT_FALSE(RunAtCell(cells, 37));
    EXPECT_FALSE(RunAtCell(cells, -1));
    EXPECT_FALSE(RunAtCell(cells, 96));
}

}  // namespace
