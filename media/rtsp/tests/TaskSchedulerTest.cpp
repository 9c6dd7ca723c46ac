// The event loop: delayed tasks on the scheduler's clock, socket handlers, event triggers.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/SimulatedClock.h"
#include "rtsp/TaskScheduler.h"

namespace rtsp {
namespace {

// Moves a simulated clock by hand, so the order of the tasks does not depend on how fast the test
// runs.
TEST(TaskScheduler, RunsDelayedTasksInDueOrderOnItsClock) {
    SimulatedClock clock(0xFFFFF000u);  // the 32-bit tick wraps on the way
    TaskScheduler scheduler(clock);
    std::vector<int> order;
    scheduler.ScheduleDelayedTask(3000000, [&] { order.push_back(3); });
    // Due between the tasks that push 1 and 3, so 99 would stand between them if this one still
    // ran.
    TaskToken cancelled = scheduler.ScheduleDelayedTask(2000000, [&] { order.push_back(99); });
    scheduler.ScheduleDelayedTask(1000000, [&] { order.push_back(1); });
    scheduler.ScheduleDelayedTask(0, [&] { order.push_back(0); });
    // The token is taken by reference and reset to 0, the value that stands for no task.
    scheduler.UnscheduleDelayedTask(cancelled);
    EXPECT_EQ(cancelled, 0u);
    for (int second = 0; second <= 4; ++second) {
        // Delays are in microseconds while the clock counts milliseconds, so 3000000 falls due
        // after three advances of 1000. Several steps at each reading mean that one step need not
        // run every due task.
        for (int step = 0; step < 3; ++step) scheduler.SingleStep(1000);
        clock.Advance(1000);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3}));
}

TEST(TaskScheduler, ATaskMayScheduleAndCancelOthers) {
    SimulatedClock clock;
    TaskScheduler scheduler(clock);
    int ran = 0;
    TaskToken later = scheduler.ScheduleDelayedTask(5000, [&] { ran += 100; });
    // Changes the queue from inside a running task. The sums keep the outcomes apart: 1 means only
    // the nested task ran, 101 that the cancelled one ran too.
    scheduler.ScheduleDelayedTask(0, [&] {
        scheduler.UnscheduleDelayedTask(later);
        scheduler.ScheduleDelayedTask(0, [&] { ++ran; });
    });
    for (int i = 0; i < 4; ++i) scheduler.SingleStep(1000);
    // 10 ms is past the 5000 microsecond delay, so a task that survived its cancelling would run
    // in the next step.
    clock.Advance(10);
    scheduler.SingleStep(1000);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(scheduler.IsScheduled(later));
}

TEST(TaskScheduler, ServesReadySocketsInTurnAndLetsHandlersRemoveThemselves) {
    TaskScheduler scheduler;
    int pairA[2], pairB[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pairA), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pairB), 0);
    std::vector<char> served;
    auto handlerFor = [&](int fd, char name) {
        // fd and name are copied because the parameters of handlerFor are gone by the time the
        // handler runs.
        return [&, fd, name](int conditions) {
            EXPECT_TRUE(conditions & SOCKET_READABLE);
            char byte;
            // One byte per call leaves the rest in the socket, which stays readable and has to be
            // served again.
            ASSERT_EQ(read(fd, &byte, 1), 1);
            served.push_back(name);
            if (byte == 'x') scheduler.DisableBackgroundHandling(fd);
        };
    };
    scheduler.SetBackgroundHandling(pairA[0], SOCKET_READABLE, handlerFor(pairA[0], 'A'));
    scheduler.SetBackgroundHandling(pairB[0], SOCKET_READABLE, handlerFor(pairB[0], 'B'));
    ASSERT_EQ(write(pairA[1], "aax", 3), 3);
    ASSERT_EQ(write(pairB[1], "bx", 2), 2);
    // Five bytes need five calls; the three spare steps show that a handler is not called again
    // after removing itself at its x.
    for (int i = 0; i < 8; ++i) scheduler.SingleStep(1000);
    // One handler per step, taking turns while both are ready.
    EXPECT_EQ(served, (std::vector<char>{'A', 'B', 'A', 'B', 'A'}));
    EXPECT_FALSE(scheduler.HasBackgroundHandling(pairA[0]));
    for (int fd : {pairA[0], pairA[1], pairB[0], pairB[1]}) close(fd);
}

// The loop keeps a set of watched sockets: a changed handler, and a socket closed
// without its handler removed whose number comes back, must still be watched right.
TEST(TaskScheduler, WatchesAChangedHandlerAndANumberThatCameBack) {
    TaskScheduler scheduler;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int seen = 0;
    scheduler.SetBackgroundHandling(pair[0], SOCKET_READABLE, [&](int) { seen |= 1; });
    // Replaces the condition along with the handler: were only readability still watched, nothing
    // would fire and seen would stay 0.
    scheduler.SetBackgroundHandling(pair[0], SOCKET_WRITABLE, [&](int conditions) {
        EXPECT_EQ(conditions, SOCKET_WRITABLE);
        seen |= 2;
    });
    scheduler.SingleStep(1000);
    EXPECT_EQ(seen, 2);  // nothing to read, but writable

    const int number = pair[0];
    // Closed with the writable handler still registered, so the scheduler is not told that the
    // number will soon mean another socket.
    close(pair[0]);
    close(pair[1]);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(pair[0], number);  // the lowest free numbers come back
    scheduler.SetBackgroundHandling(pair[0], SOCKET_READABLE, [&](int conditions) {
        // The new socket is writable too, so exact equality shows that the old interest in writing
        // is gone.
        EXPECT_EQ(conditions, SOCKET_READABLE);
        seen |= 4;
    });
    ASSERT_EQ(write(pair[1], "r", 1), 1);
    scheduler.SingleStep(1000);
    EXPECT_EQ(seen, 2 | 4);
    for (int fd : pair) close(fd);
}

TEST(TaskScheduler, TriggersFromAnotherThreadWakeTheLoop) {
    TaskScheduler scheduler;
    std::atomic<bool> stop{false};
    int woken = 0;
    EventTriggerId trigger = scheduler.CreateEventTrigger([&] {
        ++woken;
        stop = true;
    });
    ASSERT_NE(trigger, 0u);
    std::thread other([&] {
        // The pause gives the loop time to start waiting, so that the trigger has to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        scheduler.TriggerEvent(trigger);
    });
    scheduler.DoEventLoop(&stop);  // no time limit: only the trigger can end it
    other.join();
    EXPECT_EQ(woken, 1);
    // Gives the slot back, so that 32 further creations succeed and the next one gets 0.
    scheduler.DeleteEventTrigger(trigger);
    for (int i = 0; i < 32; ++i) EXPECT_NE(scheduler.CreateEventTrigger([] {}), 0u);
    EXPECT_EQ(scheduler.CreateEventTrigger([] {}), 0u);  // at most 32
}

}  // namespace
}  // namespace rtsp
