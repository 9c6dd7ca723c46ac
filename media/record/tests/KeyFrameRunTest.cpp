// The frame interval over a key-frame run, as the writers and playback measure it.
#include <gtest/gtest.h>

#include <vector>

#include "record/KeyFrameRun.h"

namespace {

// One pushed frame; time is in microseconds, as the one-second cases below show with 1000000.
struct Frame {
    uint32_t number;
    bool key;
    uint64_t time;
};

TEST(KeyFrameRunTest, IntervalOverTheFirstUsableRun) {
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        // Expected microseconds per frame: closing key's time minus opening key's, divided by the
        // difference of their numbers. In the first case (121000 - 1000) / (10 - 7) = 40000. Zero
        // stands for no usable run.
        uint64_t interval;
    } cases[] = {
        {"key, two frames, key", {{7, true, 1000}, {8, false, 41000}, {9, false, 81000}, {10, true, 121000}}, 40000},
        {"frames before the first key do not count",
         {{1, false, 0}, {2, false, 10}, {3, true, 100000}, {4, false, 140000}, {5, true, 180000}},
         40000},
        {"a gap drops the run; the next one counts",
         {{1, true, 0},
          {2, false, 40000},
          {4, false, 120000},
          {5, true, 160000},
          {6, false, 200000},
          {7, true, 240000}},
         40000},
        {"a gap at the closing key starts a run there",
         {{1, true, 0}, {3, true, 80000}, {4, false, 120000}, {5, true, 160000}},
         40000},
        {"time not going forward starts again at the closing key",
         {{1, true, 500000}, {2, false, 100}, {3, true, 200}, {4, false, 40200}, {5, true, 80200}},
         40000},
        {"more than a second a frame starts again at the closing key",
         {{1, true, 0}, {2, true, 1000001}, {3, false, 1040001}, {4, true, 1080001}},
         40000},
        {"one second a frame is the longest", {{1, true, 0}, {2, false, 1000000}, {3, true, 2000000}}, 1000000},
        {"no closing key", {{1, true, 0}, {2, false, 40000}, {3, false, 80000}}, 0},
        {"nothing", {}, 0},
    };
    // A fresh KeyFrameRun per case keeps one run's frames out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyFrameRun run;
        bool known = false;
        // The last Add decides `known`. With no frames the loop body does not run and false
        // stands, which agrees with the expected interval 0.
        for (const Frame& f : c.frames) known = run.Add(f.number, f.key, f.time);
        EXPECT_EQ(run.Interval(), c.interval);
        EXPECT_EQ(known, c.interval != 0);
    }
}

TEST(KeyFrameRunTest, AKnownIntervalStays) {
    KeyFrameRun run;
    for (const Frame& f : std::vector<Frame>{{1, true, 0}, {2, false, 40000}, {3, true, 80000}})
        run.Add(f.number, f.key, f.time);
    ASSERT_EQ(run.Interval(), 40000u);
    EXPECT_TRUE(run.Add(9, true, 90000));
    EXPECT_TRUE(run.Add(10, true, 5000000));
    EXPECT_EQ(run.Interval(), 40000u);
}

}  // namespace
