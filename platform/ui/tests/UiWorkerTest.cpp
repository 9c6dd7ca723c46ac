// Work off the user-interface thread and its result back on it, only while
// the owner lives; the owner's end waits for what it started.
#include "platform/ui/UiWorker.h"
#include "platform/ui/testing/QtTestEnvironment.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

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

}  // namespace
