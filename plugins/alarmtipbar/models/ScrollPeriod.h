#pragma once
// How fast the ticker scrolls: one pixel per tick, the tick's period chosen
// from the backlog measured in places of 220 pixels across the bar.
#include <cstddef>

// `queued`: alarms waiting before the new one; `width`: the bar in pixels.
// 30 ms for a short queue, then 25, 19, 15 and 10 ms as it grows.
int ScrollPeriodFor(size_t queued, int width);

constexpr int kScrollPeriodStartMs = 30;
