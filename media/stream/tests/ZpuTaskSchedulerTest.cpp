// The stream threads' scheduler sees a stop flag from another thread without any
// socket or timer, within its 10 ms step.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/SimulatedClock.h"
#include "stream/thread/ZUsageEnvironment.h"
#include "stream/thread/ZpuTaskScheduler.h"

// Checks the stop flag and the delayed tasks without any socket. The first test lets an idle loop
// run for 30 ms, then sets the flag; the 2 s bound is far above the loop's step, so a slow machine
// does not fail it. The second moves a simulated clock by hand instead of waiting.
TEST(ZpuTaskScheduler, LoopEndsSoonAfterTheFlagIsSet) {
    ZpuTaskScheduler scheduler;
    auto env = ZUsageEnvironment::CreateNew(scheduler);
    ASSERT_TRUE(env);
    std::atomic<bool> watch{false};
    auto started = std::chrono::steady_clock::now();
    std::thread loop([&] { scheduler.DoEventLoop(&watch); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    watch = true;
    loop.join();
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST(ZpuTaskScheduler, RunsDueTasksOnItsClock) {
    SimulatedClock clock;
    ZpuTaskScheduler scheduler(clock);
    int ran = 0;
    // 8000000 microseconds are 8000 ms, exactly what the clock advances below.
    scheduler.ScheduleDelayedTask(8000000, [&] { ++ran; });
    scheduler.SingleStep();
    EXPECT_EQ(ran, 0);
    clock.Advance(8000);
    scheduler.SingleStep();
    EXPECT_EQ(ran, 1);
}
