// Tours on a simulated clock over a recording view: what each pass plays
// where, the dwell time, and the runner's rules for windows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/StringUtil.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "plugins/rtvideo/models/CTourRunner.h"

// Named, not anonymous: the fixtures share unity batches with other tests.
namespace tour_runner_tests {

// Remembers what is visible in each window and counts the plays, so a test can tell an unchanged
// picture from one that was played again.
class RecordingView : public ITourView {
public:
    int windows = 4;
    std::map<int, std::string> shown;  // window -> entry name
    int plays = 0;
    std::vector<int> levels;

    void PlayTourNode(const TourEntry& entry, int window, int streamLevel) override {
        shown[window] = TextFromField(entry.record.name, sizeof entry.record.name);
        levels.push_back(streamLevel);
        ++plays;
    }
    // A negative window closes all of them. Closing does not touch the play count.
    void CloseTourWindows(int window) override {
        if (window < 0)
            shown.clear();
        else
            shown.erase(window);
    }
    int TourWindowCount() override { return windows; }

    // The map is sorted by window number, so names come out in window order. Empty windows leave
    // no gap: entry 1 in window 0 and entry 3 in window 2 read as "1,3".
    std::string Page() const {
        std::string page;
        for (const auto& [window, name] : shown) page += (page.empty() ? "" : ",") + name;
        return page;
    }
};

// Makes a tour with entries named "1", "2" and so on. The tour has stream level 2 while its
// entries carry 0, which lets a test see which of them is used.
std::unique_ptr<CTourRun> MakeRun(ITourView& view, int window, int entries, int dwell = 10) {
    auto run = std::make_unique<CTourRun>(view, window, "tour", dwell, 2);
    for (int i = 1; i <= entries; ++i) {
        TourNodeRecord record;
        record.streamLevel = 0;
        CopyTextToField(record.name, sizeof record.name, std::to_string(i).c_str());
        run->AddEntry(record, "1\\" + std::to_string(i), "Root\\" + std::to_string(i));
    }
    return run;
}

// The runner refers to the clock, and its runs refer to the view. Being declared last, the runner
// is destroyed first, while both still exist. Time moves only through Advance, and tours go on
// only when Poll is called.
struct TourFixture : ::testing::Test {
    SimulatedClock clock{1000};
    RecordingView view;
    CTourRunner runner{clock};

    // Moves time by a dwell time less one millisecond, then to it.
    void NextDwell(uint32_t dwellMs = 10000) {
        clock.Advance(dwellMs - 1);
        runner.Poll();
        clock.Advance(1);
        runner.Poll();
    }
};


// Each page continues after the last entry shown and wraps round at the end. With ten entries in
// four cells, the third page takes 9 and 10, fills up with 1 and 2, and the fourth starts at 3.
TEST_F(TourFixture, TenEntriesPageThroughFourAndNineCells) {
    struct Case {
        int cells;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {4, {"1,2,3,4", "5,6,7,8", "9,10,1,2", "3,4,5,6"}},
        {9, {"1,2,3,4,5,6,7,8,9", "10,1,2,3,4,5,6,7,8", "9,10,1,2,3,4,5,6,7"}},
    };
    for (const Case& c : cases) {
        // The view is assigned to and not replaced, so its address stays the same for the runs.
        // The assignment also clears the windows, the play count and the recorded levels.
        view = RecordingView();
        view.windows = c.cells;
        runner.Start(kAllTourWindows, MakeRun(view, kAllTourWindows, 10));
        EXPECT_EQ(view.Page(), c.pages[0]) << c.cells << " cells, first page at once";
        for (size_t i = 1; i < c.pages.size(); ++i) {
            const int before = view.plays;
            clock.Advance(9999);
            runner.Poll();
            EXPECT_EQ(view.plays, before) << "nothing plays before the dwell time is over";
            clock.Advance(1);
            runner.Poll();
            EXPECT_EQ(view.Page(), c.pages[i]) << c.cells << " cells, page " << i;
        }
        // The run is ended before the next case resets the view and starts another with a
        // different number of cells.
        runner.StopAll();
    }
    for (int level : view.levels) EXPECT_EQ(level, 2) << "the tour's level, not the entry's";
}

// When all entries fit, a due pass plays nothing unless the window count has changed. Shrinking
// the layout makes the tour rotate, and enlarging it again shows everything together.
TEST_F(TourFixture, FewerEntriesThanCellsShowOnceAndFollowTheLayout) {
    runner.Start(kAllTourWindows, MakeRun(view, kAllTourWindows, 3));
    EXPECT_EQ(view.Page(), "1,2,3");
    const int plays = view.plays;
    NextDwell();
    EXPECT_EQ(view.plays, plays) << "an unchanged layout that holds every entry is not replayed";
    // With one cell the page must be just "1", so the windows no longer in the layout are closed
    // as well.
    view.windows = 1;
    NextDwell();
    EXPECT_EQ(view.Page(), "1");
    NextDwell();
    EXPECT_EQ(view.Page(), "2");
    // The last page showed entry 2, but a layout with room for all three starts again at the first
    // entry instead of continuing with 3.
    view.windows = 4;
    NextDwell();
    EXPECT_EQ(view.Page(), "1,2,3");
    // Windows 0 to 2 hold the three entries. The fourth has nothing to show and does not count as
    // toured.
    EXPECT_TRUE(runner.IsWindowToured(2));
    EXPECT_FALSE(runner.IsWindowToured(3));
}

TEST_F(TourFixture, OneWindowRotatesAndASingleEntryPlaysOnce) {
    // The last argument asks for a dwell of 3 seconds, below the shortest one allowed. After three
    // steps of 5 seconds the entries have gone 1, 2, 3 and back to 1.
    runner.Start(1, MakeRun(view, 1, 3, 3));
    EXPECT_EQ(view.shown[1], "1");
    NextDwell(5000);  // a dwell of 3 seconds runs as 5
    EXPECT_EQ(view.shown[1], "2");
    NextDwell(5000);
    NextDwell(5000);
    EXPECT_EQ(view.shown[1], "1");

    // Starting the second tour plays its entry at once, so the count is taken afterwards. The next
    // step then adds one play, from window 1.
    runner.Start(2, MakeRun(view, 2, 1));
    const int plays = view.plays;
    NextDwell(5000);
    EXPECT_EQ(view.plays, plays + 1) << "only window 1 goes on";
    EXPECT_TRUE(runner.IsWindowToured(2)) << "a single entry keeps its registration";
}

// Follows one runner through a chain of starts, a swap and a stop. Each step depends on the tours
// the previous one left running.
TEST_F(TourFixture, RunnerRules) {
    runner.Start(0, MakeRun(view, 0, 2));
    runner.Start(1, MakeRun(view, 1, 2));
    EXPECT_EQ(runner.RunCount(), 2u);
    runner.Start(kAllTourWindows, MakeRun(view, kAllTourWindows, 2));
    EXPECT_EQ(runner.RunCount(), 1u) << "an all-window tour stops every single-window tour";
    EXPECT_TRUE(runner.IsAllWindowTour());
    runner.Start(3, MakeRun(view, 3, 2));
    EXPECT_FALSE(runner.IsAllWindowTour()) << "a single-window tour stops the all-window tour";
    EXPECT_EQ(runner.RunCount(), 1u);

    runner.Start(3, MakeRun(view, 3, 5));
    EXPECT_EQ(runner.RunCount(), 1u) << "a second tour on a window replaces the first";
    // Only window 3 has a tour at this point, so the swap moves it to window 0 and leaves window 3
    // without one.
    runner.SwapWindows(3, 0);
    EXPECT_TRUE(runner.IsWindowToured(0));
    EXPECT_FALSE(runner.IsWindowToured(3));
    // Emptying the view first means that an entry in window 0 can come only from a pass after the
    // swap.
    view.shown.clear();
    NextDwell();
    EXPECT_EQ(view.shown.count(0), 1u) << "the tour moved with its window";
    runner.StopWindow(0);
    EXPECT_EQ(runner.RunCount(), 0u);
}

}  // namespace tour_runner_tests
