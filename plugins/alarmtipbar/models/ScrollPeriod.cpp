/*
 * Compares the backlog with the places across the bar, rounded up.
 */
#include "plugins/alarmtipbar/models/ScrollPeriod.h"

#include "plugins/alarmtipbar/models/CTickerQueue.h"

int ScrollPeriodFor(size_t queued, int width) {
    const size_t slots =
        width > 0 ? static_cast<size_t>((width + CTickerQueue::kItemWidth - 1) / CTickerQueue::kItemWidth) : 0;
    // Width 440 gives 2 places, so 12 queued yields 19 and 32 yields 10.
    if (queued >= slots + 30) return 10;
    if (queued >= slots + 20) return 15;
    if (queued >= slots + 10) return 19;
    if (queued >= slots) return 25;
    return kScrollPeriodStartMs;
}
