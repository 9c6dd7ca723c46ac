// The notice window offscreen on simulated time: placement, the slide and the
// delayed hide, the countdown with hover, the close button, the shared object.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "messagewnd/CZMessageWnd.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"

namespace {

// Takes a size instead of the far edges. Right and bottom are exclusive, so Rect(110, 70, 300,
// 200) ends at 410 and 270, the same form as the work areas below.
RECT Rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

// Compares edge by edge instead of as a whole, so a failure names the edge that is off, and the
// label tells which case of a loop it belongs to.
void ExpectRect(const RECT& actual, const RECT& expected, const std::string& label) {
    EXPECT_EQ(actual.left, expected.left) << label;
    EXPECT_EQ(actual.top, expected.top) << label;
    EXPECT_EQ(actual.right, expected.right) << label;
    EXPECT_EQ(actual.bottom, expected.bottom) << label;
}

RECT Geometry(QWidget* window) {
    const QRect g = window->geometry();
    return Rect(g.x(), g.y(), g.width(), g.height());
}

TEST(MessagePlacementTest, TargetAndHiddenRectanglePerPlacement) {
    // The origin is not zero, so a placement that forgets to add the work area's left or top
    // fails. Centring a width of 300 gives 100 + (1001 - 300) / 2 = 450, and a height of 200 gives
    // 50 + (801 - 200) / 2 = 350.
    const RECT work{100, 50, 1101, 851};  // 1001 x 801: centring rounds down
    const RECT caller{10, 20, 310, 220};
    const int w = 300, h = 200;
    struct Case {
        int placement;
        RECT target;
        RECT hidden;
    };
    // Placement 0 is the caller's corner counted from the work area: 100 + 10 and 50 + 20.
    // Placements 0 and 1 have no edge to slide from, so hidden equals target. The others hide one
    // full width or height outside their edge, and the corners 6 to 9 leave by the top or bottom,
    // not sideways.
    const Case cases[] = {
        {0, Rect(110, 70, w, h), Rect(110, 70, w, h)},    {1, Rect(450, 350, w, h), Rect(450, 350, w, h)},
        {2, Rect(450, 50, w, h), Rect(450, -150, w, h)},  {3, Rect(450, 651, w, h), Rect(450, 851, w, h)},
        {4, Rect(100, 350, w, h), Rect(-200, 350, w, h)}, {5, Rect(801, 350, w, h), Rect(1101, 350, w, h)},
        {6, Rect(100, 50, w, h), Rect(100, -150, w, h)},  {7, Rect(801, 50, w, h), Rect(801, -150, w, h)},
        {8, Rect(100, 651, w, h), Rect(100, 851, w, h)},  {9, Rect(801, 651, w, h), Rect(801, 851, w, h)},
    };
    for (const Case& c : cases) {
        MessagePlacement placement{};
        ASSERT_TRUE(ComputeMessagePlacement(work, caller, w, h, c.placement, placement));
        ExpectRect(placement.target, c.target, "target of " + std::to_string(c.placement));
        ExpectRect(placement.hidden, c.hidden, "hidden of " + std::to_string(c.placement));
    }
    // Valid placements run from 0 to 9. The values just outside both ends are refused through the
    // return value.
    MessagePlacement untouched{};
    EXPECT_FALSE(ComputeMessagePlacement(work, caller, w, h, 10, untouched));
    EXPECT_FALSE(ComputeMessagePlacement(work, caller, w, h, -1, untouched));
}

// The visible part is step / steps of the size. At step 3 of 10 a height of 200 shows 60 pixels,
// so the top stands at 800 - 60 = 740. From the left, step 5 shows 150 of 300 pixels, which puts
// the left edge at -150.
TEST(MessagePlacementTest, SlideShowsStepTenthsOnItsSide) {
    const RECT work{0, 0, 1000, 800};
    const RECT bottomRight = Rect(700, 600, 300, 200);
    ExpectRect(SlideRect(work, bottomRight, 9, 0, 10), Rect(700, 800, 300, 200), "step 0 below");
    ExpectRect(SlideRect(work, bottomRight, 9, 3, 10), Rect(700, 740, 300, 200), "step 3 rising");
    ExpectRect(SlideRect(work, bottomRight, 9, 10, 10), bottomRight, "step 10 at target");
    ExpectRect(SlideRect(work, Rect(350, 0, 300, 200), 2, 5, 10), Rect(350, -100, 300, 200), "from the top");
    ExpectRect(SlideRect(work, Rect(0, 300, 300, 200), 4, 5, 10), Rect(-150, 300, 300, 200), "from the left");
    ExpectRect(SlideRect(work, Rect(700, 300, 300, 200), 5, 5, 10), Rect(850, 300, 300, 200), "from the right");
}

class MessageWndTest : public ::testing::Test {
protected:
    void SetUp() override { owner.resize(200, 100); }
    // Lets go of whatever references a test left on the shared object, for instance after a failed
    // assertion, so that the next test starts with Instance() null.
    void TearDown() override {
        while (CZMessageWnd* left = CZMessageWnd::Instance()) left->Release();
    }
    RECT WorkArea() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return Rect(area.x(), area.y(), area.width(), area.height());
    }
    // A private notice (not the process's) on simulated time, ticked by the test.
    std::unique_ptr<CZMessageWnd> MakeWindow(int ms = 3000) {
        // The window is built on the fixture's clock, which outlives it because tests hold the
        // window in a local variable. The owner is set before Create, and the timer is stopped
        // afterwards so that real time cannot add ticks to those a test counts.
        auto window = std::make_unique<CZMessageWnd>(clock);
        window->SetOwner(WindowHandle(&owner));
        window->Create(ms);
        window->Timer().stop();
        return window;
    }
    void Ticks(CZMessageWnd& window, int count) {
        for (int i = 0; i < count; ++i) {
            // The clock moves before the tick, so OnTick sees the time at the end of its interval.
            // One tick is 100 ms: 48 of them make the 4.8 s of the countdown test.
            clock.Advance(CZMessageWnd::kTickMs);
            window.OnTick();
        }
    }

    QWidget owner;
    SimulatedClock clock{5000};
};

// A time of 0 counts as 3000, so both give 5000, while 1000 gives 3000. Before Create the display
// time reads -1 and Show answers 0.
TEST_F(MessageWndTest, DisplayTimeIsTheGivenTimePlusTwoSeconds) {
    EXPECT_EQ(MakeWindow(0)->DisplayTime(), 5000);
    EXPECT_EQ(MakeWindow(3000)->DisplayTime(), 5000);
    EXPECT_EQ(MakeWindow(1000)->DisplayTime(), 3000);
    CZMessageWnd unmade(clock);
    EXPECT_EQ(unmade.DisplayTime(), -1);
    EXPECT_EQ(unmade.Show(1), 0) << "nothing to show before Create";
}

TEST_F(MessageWndTest, StandardSetUpSlidesUpAtTheBottomRight) {
    IZMessageWnd* shared = ZCreateMessageWnd(WindowHandle(&owner));
    auto* window = static_cast<CZMessageWnd*>(shared);
    // The shared object makes its own timer. Stopping it leaves the slide to the direct OnTick
    // calls below.
    window->Timer().stop();
    const RECT work = WorkArea();
    const RECT target = window->Placement().target;
    EXPECT_EQ(target.right, work.right);
    EXPECT_EQ(target.bottom, work.bottom);
    EXPECT_EQ(target.right - target.left, 300) << "the background picture's size";
    EXPECT_EQ(window->AnimMode(), 1);

    shared->SetMessage(L"Recording", L"File saved", 0, L"");
    EXPECT_EQ(shared->Show(1), 1);
    QWidget* widget = window->Window();
    EXPECT_EQ(widget->accessibleName(), QStringLiteral("Recording")) << "assistive tools name it by its title";
    EXPECT_EQ(widget->accessibleDescription(), QStringLiteral("File saved"));
    // Step 0 of the slide: the window is already placed, but its top lies on the lower edge of the
    // work area, so nothing of it is in view yet.
    EXPECT_EQ(widget->geometry().top(), work.bottom);
    int lastTop = widget->geometry().top();
    for (int step = 1; step <= 10; ++step) {
        // Called back to back without moving a clock, so the slide has to advance one step per
        // tick and not by elapsed time.
        window->OnTick();
        const int top = widget->geometry().top();
        EXPECT_LT(top, lastTop) << "step " << step;
        lastTop = top;
    }
    ExpectRect(Geometry(widget), target, "fully shown");
    EXPECT_EQ(window->SlideState(), CZMessageWnd::kFinished);
    // Showing again does not slide in again.
    shared->Show(1);
    window->OnTick();
    ExpectRect(Geometry(widget), target, "shown again");
    shared->Release();
    EXPECT_EQ(CZMessageWnd::Instance(), nullptr);
}

TEST_F(MessageWndTest, CountdownHidesAndHoverHolds) {
    auto window = MakeWindow(3000);
    const RECT caller{0, 0, 300, 200};
    window->SetAnimMode(1);
    window->SetPosition(&caller, 9, 0);
    window->SetMessage(L"Alarm", L"Motion on camera 1", 0, L"");
    window->Show(1);
    Ticks(*window, 10);
    EXPECT_TRUE(window->Window()->isVisible());
    // The display time counts from Show, so the ten slide-in ticks are part of it: 10 + 38 ticks
    // are 4.8 s, and the next two reach 5.0 s and start the slide-out.
    Ticks(*window, 38);  // 4.8 s of the 5 s display time
    EXPECT_EQ(window->SlideState(), CZMessageWnd::kFinished);
    Ticks(*window, 2);
    EXPECT_EQ(window->SlideState(), CZMessageWnd::kRunning) << "the display time ran out: sliding out";
    Ticks(*window, 10);
    EXPECT_FALSE(window->Window()->isVisible());
    EXPECT_FALSE(window->IsShownFlag());

    // A hovered notice stays until the mouse leaves, then the full display time.
    window->Show(1);
    Ticks(*window, 10);
    window->OnHover();
    // Twenty seconds, four times the display time, to show that hovering stops the countdown and
    // does not merely lengthen it.
    Ticks(*window, 200);
    EXPECT_TRUE(window->Window()->isVisible());
    window->OnLeave();
    // Leaving starts the full 5 s again: 49 ticks are 4.9 s and still shown, the fiftieth begins
    // the slide-out.
    Ticks(*window, 49);
    EXPECT_EQ(window->SlideState(), CZMessageWnd::kFinished);
    Ticks(*window, 1);
    EXPECT_EQ(window->SlideState(), CZMessageWnd::kRunning);
    // Hovering a slide-out turns it back.
    Ticks(*window, 3);
    const int step = window->Step();
    window->OnHover();
    Ticks(*window, 1);
    // The step falls while sliding out and rises while sliding in, so one more than before the
    // hover proves that the direction turned at the current position, without a jump.
    EXPECT_EQ(window->Step(), step + 1);
}

// Mode 1 slides and mode 2 shows at once but hides late. Once set, mode 2 is not lowered to 1, and
// placement 1 turns mode 1 into mode 2 because a centred notice has no edge to slide from.
TEST_F(MessageWndTest, ModesAndDelayedHide) {
    auto window = MakeWindow();
    window->SetAnimMode(2);
    window->SetAnimMode(1);
    EXPECT_EQ(window->AnimMode(), 2) << "the delayed mode stays";
    auto other = MakeWindow();
    other->SetAnimMode(1);
    const RECT caller{10, 20, 310, 220};
    other->SetPosition(&caller, 1, 0);
    EXPECT_EQ(other->AnimMode(), 2) << "centred notices do not slide";
    other->SetPosition(&caller, 0, 0);
    const RECT work = WorkArea();
    EXPECT_EQ(other->Placement().target.left, work.left + 10);
    EXPECT_EQ(other->Placement().target.top, work.top + 20);

    window->SetPosition(&caller, 9, 0);
    window->Show(1);
    EXPECT_TRUE(window->Window()->isVisible()) << "fully visible at once";
    Ticks(*window, 10);
    EXPECT_EQ(window->Opacity(), 255);
    window->Show(0);
    Ticks(*window, 9);
    EXPECT_TRUE(window->Window()->isVisible()) << "a hide takes effect about a second later";
    Ticks(*window, 1);
    EXPECT_FALSE(window->Window()->isVisible());
}

TEST_F(MessageWndTest, CloseButtonHidesAtOnceInEveryMode) {
    for (int mode : {0, 1, 2}) {
        // A new window for each mode, because mode 2 would stay in force on a reused one.
        auto window = MakeWindow();
        const RECT caller{0, 0, 300, 200};
        window->SetAnimMode(mode);
        window->SetPosition(&caller, 9, 0);
        window->Show(1);
        Ticks(*window, 10);
        ASSERT_TRUE(window->Window()->isVisible()) << mode;
        const QPoint close = window->CloseRect().center();
        QMouseEvent release(QEvent::MouseButtonRelease, close, window->Window()->mapToGlobal(close), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the release before it returns, and no tick follows. The window must
        // therefore be gone within the handler, even in mode 2, where Show(0) takes ten ticks.
        QApplication::sendEvent(window->Window(), &release);
        EXPECT_FALSE(window->Window()->isVisible()) << mode;
        ExpectRect(Geometry(window->Window()), window->Placement().hidden, "rests hidden");
    }
}

TEST_F(MessageWndTest, RestartGivesOneShowingItsOwnTime) {
    auto window = MakeWindow(3000);
    const RECT caller{0, 0, 300, 200};
    window->SetPosition(&caller, 9, 0);
    window->Show(1);
    // Restart takes its time as given, without the two added seconds: after ten ticks, 1000 ms,
    // the notice is gone. The 5000 ms derived in Create stay in force for the next Show.
    window->Restart(1000);
    Ticks(*window, 10);
    EXPECT_FALSE(window->Window()->isVisible());
    window->Show(1);
    EXPECT_EQ(window->Remaining(), 5000) << "the next showing has the old display time";
}

// Each ZCreateMessageWnd call needs its own Release. A second creation without an owner keeps the
// existing window, whereas a first one without an owner yields an object whose GetHwnd is null and
// whose Show answers 0.
TEST_F(MessageWndTest, OneSharedObjectUntilTheLastRelease) {
    IZMessageWnd* first = ZCreateMessageWnd(WindowHandle(&owner));
    IZMessageWnd* second = ZCreateMessageWnd(nullptr);
    EXPECT_EQ(first, second);
    first->Release();
    EXPECT_NE(CZMessageWnd::Instance(), nullptr);
    EXPECT_NE(second->GetHwnd(), nullptr);
    second->Release();
    EXPECT_EQ(CZMessageWnd::Instance(), nullptr);
    IZMessageWnd* fresh = ZCreateMessageWnd(nullptr);
    EXPECT_EQ(fresh->GetHwnd(), nullptr) << "a first creation without owner has no window";
    EXPECT_EQ(fresh->Show(1), 0);
    fresh->Release();
}

TEST_F(MessageWndTest, WorkerCallsArePostedToTheUserInterfaceThread) {
    auto window = MakeWindow();
    const RECT caller{0, 0, 300, 200};
    window->SetPosition(&caller, 9, 0);
    std::atomic<int> shown{-1};
    std::thread worker([&] {
        window->SetColors(RGB(10, 20, 30), 0, RGB(160, 160, 160));
        window->SetMessage(L"Alarm", L"Door opened", 1, L"/tmp/x.mkv");
        shown = window->Show(1);
    });
    // The user-interface thread is blocked here until the worker ends. Were the worker's calls to
    // wait for that thread instead of being posted, the test would hang. Show thus answers 1
    // before anything is visible.
    worker.join();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(window->Window()->isVisible()) << "nothing happens off the user-interface thread";
    DispatchPending();
    EXPECT_TRUE(window->Window()->isVisible());
}

TEST_F(MessageWndTest, WindowGoesWithWorkersCallsStillPosted) {
    // Calls a worker posted and the user-interface thread has not run yet are
    // dropped with the window, round after round.
    for (int round = 0; round < 100; ++round) {
        auto window = MakeWindow();
        std::thread worker([&] {
            for (int i = 0; i < 5; ++i) {
                window->SetColors(RGB(10, 20, 30), 0, RGB(160, 160, 160));
                window->SetMessage(L"Alarm", L"Door opened", 1, L"/tmp/x.mkv");
                window->Show(i % 2);
            }
        });
        // Joining first makes sure that the calls are queued before the window is destroyed, and
        // DispatchPending then runs the queue with the window gone.
        worker.join();
        window.reset();
        DispatchPending();
    }
}

TEST_F(MessageWndTest, Screenshot) {
    auto window = MakeWindow();
    const RECT caller{0, 0, 300, 200};
    window->SetPosition(&caller, 1, 0);
    window->SetMessage(L"录像完成 Recording saved", L"文件已保存 The file was written to /home/user/video/cam1.mkv", 1,
                       L"/home/user/video/cam1.mkv");
    window->Show(1);
    Ticks(*window, 10);
    // QPixmap::save does not create folders, so the target folder is made first. The check covers
    // drawing and saving; the picture itself is compared with nothing.
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(window->Window()->grab().save(QString(ZEVO_ARTIFACT_DIR) + "/message_wnd.png"));
}

}  // namespace
