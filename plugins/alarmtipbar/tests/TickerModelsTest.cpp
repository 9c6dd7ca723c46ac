// The ticker's queue, scroll walk, period table and line text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "plugins/alarmtipbar/models/CTickerQueue.h"
#include "plugins/alarmtipbar/models/ScrollPeriod.h"
#include "plugins/alarmtipbar/models/TickerText.h"

namespace {

AlarmRecord Alarm(int number, int type = 0) {
    AlarmRecord record{};
    std::snprintf(record.alarmId, sizeof record.alarmId, "A%d", number);
    std::snprintf(record.puName, sizeof record.puName, "PU %d", number);
    std::snprintf(record.guName, sizeof record.guName, "GU %d", number);
    record.alarmType = type;
    return record;
}

std::vector<std::string> Ids(const std::vector<AlarmRecord>& records) {
    std::vector<std::string> ids;
    for (const AlarmRecord& record : records) ids.push_back(record.alarmId);
    return ids;
}

}  // namespace

TEST(TickerQueueTest, FullQueueDropsTheOldestAndCountsThem) {
    CTickerQueue queue;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(queue.Push(Alarm(i)), static_cast<size_t>(i));
    EXPECT_EQ(queue.Dropped(), 0u);
    EXPECT_EQ(queue.Push(Alarm(50)), 49u);  // one dropped to make room
    EXPECT_EQ(queue.Push(Alarm(51)), 49u);
    EXPECT_EQ(queue.Count(), 50u);
    EXPECT_EQ(queue.Dropped(), 2u);
    std::vector<std::string> ids = Ids(queue.TakeNewestFirst());
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids.front(), "A51");
    EXPECT_EQ(ids.back(), "A2");  // A0 and A1 went
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(TickerQueueTest, PushesFromManyThreadsStayBounded) {
    CTickerQueue queue;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&queue, t] {
            for (int i = 0; i < 1000; ++i) queue.Push(Alarm(t * 1000 + i));
        });
    for (int i = 0; i < 200; ++i) queue.Tick(440, [](const AlarmRecord&) { return 100; });
    for (std::thread& thread : threads) thread.join();
    EXPECT_LE(queue.Count(), CTickerQueue::kCapacity);
    EXPECT_EQ(queue.Dropped() + queue.Count(), 4000u);  // none scrolled out in 200 ticks
}

TEST(TickerQueueTest, LinesStartBeyondTheRightEdgeAndKeepTheirGap) {
    CTickerQueue queue;
    queue.Push(Alarm(1));
    queue.Push(Alarm(2));
    auto width300 = [](const AlarmRecord&) { return 300; };  // wider than a place: drawn in 220
    std::vector<TickerLine> lines = queue.Tick(440, width300);
    ASSERT_EQ(lines.size(), 1u);  // the second waits until the first is inside
    EXPECT_EQ(lines[0].left, 440 - 1 + 30);
    EXPECT_EQ(lines[0].right, lines[0].left + 220);
    // The first line's right edge comes inside the bar after 250 ticks; the
    // second starts on the next tick, 30 px behind the cut edge.
    for (int tick = 2; tick <= 250; ++tick) lines = queue.Tick(440, width300);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].right, 440);
    lines = queue.Tick(440, width300);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].left - lines[0].right, 30);
}

TEST(TickerQueueTest, LinesThatLeftTheBarAreRemoved) {
    CTickerQueue queue;
    queue.Push(Alarm(1));
    auto width100 = [](const AlarmRecord&) { return 100; };
    // Starts at 469, leaves when its right edge (left + 100) reaches 0: 569 ticks.
    for (int tick = 1; tick < 570; ++tick) ASSERT_EQ(queue.Tick(440, width100).size(), 1u) << tick;
    EXPECT_TRUE(queue.Tick(440, width100).empty());
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_TRUE(queue.Tick(440, width100).empty());  // an empty queue draws nothing
}

TEST(ScrollPeriodTest, PeriodFollowsTheBacklog) {
    struct Case {
        size_t queued;
        int width;
        int period;
    } cases[] = {
        {0, 440, 30},  {1, 440, 30},  {2, 440, 25},  {11, 440, 25}, {12, 440, 19}, {21, 440, 19},
        {22, 440, 15}, {31, 440, 15}, {32, 440, 10}, {49, 440, 10}, {0, 441, 30},  {2, 441, 30},
        {3, 441, 25},  {0, 0, 25},    {0, 1, 30},    {10, 1, 25},   {11, 1, 19},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrollPeriodFor(c.queued, c.width), c.period) << c.queued << " " << c.width;
}

TEST(TickerTextTest, LineIsTheTemplateFilledWithTypeAndNames) {
    EXPECT_STREQ(TickerTypeKey(0).key, "Alarmlt_type_0");
    EXPECT_STREQ(TickerTypeKey(3).key, "Alarmlt_type_3");
    EXPECT_STREQ(TickerTypeKey(3).section, "realtime");
    for (int other : {-1, 4, 9}) {
        EXPECT_STREQ(TickerTypeKey(other).section, "alarm");
        EXPECT_STREQ(TickerTypeKey(other).key, "unknow");
    }
    AlarmRecord record = Alarm(7);
    std::strcpy(record.guName, "门口 %d");  // a name is never read as a template
    EXPECT_EQ(TickerLineText(L"%s: %s - %s", L"Motion", record), L"Motion: PU 7 - 门口 %d");
    EXPECT_EQ(TickerLineText(L"%s %d %s", L"Motion", record), L"Motion %d PU 7");
    EXPECT_EQ(TickerLineText(L"", L"Motion", record), L"");
}
