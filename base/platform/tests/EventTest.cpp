/*
 * Exercises events between threads and between two openers of one name. An automatic event must
 * let one waiter through per Set, while a manual one stays set until Reset. Each test ends with a
 * zero-timeout Wait that shows which state was left behind.
 */
#include "platform/Clock.h"
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

TEST(Event, AutomaticEventReleasesOneWaiterPerSet) {
    auto event = CreateLocalEvent(false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event->Wait(kWaitForever)) ++released;
        });
    for (int i = 0; i < 3; ++i) {
        // The count is taken before Set, and the loop below waits for it to change. Without that
        // pause two Sets could merge into one release, leaving a waiter blocked and join hanging.
        int before = released;
        event->Set();
        while (released == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released, 3);
    EXPECT_FALSE(event->Wait(0));
}

TEST(Event, ManualEventReleasesAllWaiters) {
    auto event = CreateLocalEvent(true);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event->Wait(kWaitForever)) ++released;
        });
    // Some threads may not be waiting yet; they still pass because the event stays set.
    event->Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(event->Wait(0));
}

TEST(Event, NamedEventTimesOutAndIsSharedBetweenOpeners) {
    std::string name = "evt-" + std::to_string(getpid());
    auto first = OpenNamedEvent(name, true);
    auto second = OpenNamedEvent(name, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->Wait(20));
    first->Set();
    EXPECT_TRUE(second->Wait(0));
    EXPECT_TRUE(second->Wait(0));  // manual: the creator chose the kind
    second->Reset();
    EXPECT_FALSE(first->Wait(0));
}
