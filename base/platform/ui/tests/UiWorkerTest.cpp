// Work off the user-interface thread and its result back on it, only while
// the owner lives; the owner's end waits for what it started.
#include "platform/ui/UiWorker.h"
#include "platform/ui/WaitHold.h"
#include "platform/ui/testing/QtTestEnvironment.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class CPaintCountingWindow : public QWidget {
public:
    std::atomic<int> paints{0};
    std::atomic<int> paintsInsideWait{0};

protected:
    void paintEvent(QPaintEvent*) override {
        if (IsInsideWait()) ++paintsInsideWait;
        ++paints;
    }
};

TEST(UiWorker, TheResultArrivesOnTheUiThreadAfterTheWorkRanOffIt) {
    CUiWorker worker;
    std::atomic<bool> workOnUi{true};
    bool done = false;
    bool doneOnUi = false;
    int result = 0;
    ASSERT_TRUE(worker.Run(
        "test-work",
        [&] {
            workOnUi = IsUiThread();
            return 42;
        },
        [&](int value) {
            doneOnUi = IsUiThread();
            result = value;
            done = true;
        }));
    PumpUntil([&] { return done; });
    EXPECT_FALSE(workOnUi.load());
    EXPECT_TRUE(doneOnUi);
    EXPECT_EQ(result, 42);
    // A second piece of work on the same owner.
    done = false;
    ASSERT_TRUE(worker.Run(
        "test-work", [] {}, [&] { done = true; }));
    PumpUntil([&] { return done; });
}

TEST(UiWorker, TheOwnersEndWaitsForItsWorkAndDropsWhatIsNotDelivered) {
    std::atomic<bool> workEnded{false};
    std::atomic<bool> sentToUi{false};
    bool delivered = false;
    bool posted = false;
    {
        auto worker = std::make_unique<CUiWorker>();
        ASSERT_TRUE(worker->Run(
            "test-work",
            [&, owner = worker.get()] {
                // Work that reaches the user-interface thread while its owner is going.
                while (!owner->StopRequested()) std::this_thread::yield();
                CallOnUiThread([&] { sentToUi = true; });
                owner->Post([&] { posted = true; });
                workEnded = true;
                return 1;
            },
            [&](int) { delivered = true; }));
        EXPECT_EQ(worker->Running(), 1);
        worker.reset();
    }
    EXPECT_TRUE(workEnded.load()) << "the destructor returned before the work ended";
    EXPECT_TRUE(sentToUi.load()) << "the user-interface thread answered while it waited";
    DispatchPending();
    EXPECT_FALSE(delivered) << "a result arrived after its owner was gone";
    EXPECT_FALSE(posted);
}

TEST(UiWorker, AnOwnerThatGoesOnItsOwnWorkersThreadDoesNotWaitForItself) {
    auto* worker = new CUiWorker;
    std::atomic<bool> ended{false};
    bool delivered = false;
    ASSERT_TRUE(worker->Run(
        "test-work",
        [&] {
            delete worker;  // the owner's last reference let go inside its own work
            ended = true;
            return 0;
        },
        [&](int) { delivered = true; }));
    PumpUntil([&] { return ended.load(); });
    DispatchPending();
    EXPECT_FALSE(delivered);
}

// The owner's end waits for a busy job with the windows painted, and runs
// nothing meanwhile that could change a model: posted calls and timer ticks
// come after it, from the event loop.
TEST(UiWorker, TheOwnersEndKeepsTheWindowsPaintedAndHoldsWhatCouldChangeAModel) {
    CPaintCountingWindow window;
    window.resize(160, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > 0; }, 5000));

    std::vector<std::string> ran;
    const auto note = [&ran](const char* what) {
        ran.push_back(IsInsideWait() ? std::string(what) + " (inside)" : what);
    };
    CUiWorker worker;
    const int paintsBefore = window.paints;
    std::atomic<bool> sawRepaint{false};
    // A busy job: it ends once the waiting owner has repainted the exposed
    // window and the model timer below is due (or gives up after a while).
    ASSERT_TRUE(worker.Run("test-work", [&] {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point due = Clock::now() + std::chrono::milliseconds(20);
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(5);
        const auto busy = [&] {
            const Clock::time_point now = Clock::now();
            return now < giveUp && (window.paints == paintsBefore || now < due);
        };
        while (busy()) std::this_thread::yield();
        sawRepaint = window.paints > paintsBefore;
    }));
    QTimer modelTimer;
    modelTimer.setSingleShot(true);
    QObject::connect(&modelTimer, &QTimer::timeout, [&] { note("model tick"); });
    modelTimer.start(1);
    PostToUiThread([&] { note("posted call"); });
    window.update();

    worker.Shutdown();
    EXPECT_TRUE(sawRepaint.load()) << "the window was not painted while the owner waited";
    EXPECT_GT(window.paintsInsideWait.load(), 0);
    EXPECT_EQ(ran, std::vector<std::string>{}) << "held work ran inside the wait";

    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 2; }, 5000));
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"model tick", "posted call"}));
}

}  // namespace
