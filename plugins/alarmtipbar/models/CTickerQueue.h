#pragma once
// The ticker's queue of alarms waiting to scroll by. Alarms arrive on the CMS
// worker thread, ticks and the hand-over run on the user-interface thread, so
// every operation takes the queue's own lock. The queue is bounded: a full
// queue drops its oldest alarm for the new one and counts what it dropped.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "device/config/AlarmRecord.h"

// One line drawn by a tick: its record and its span across the bar.
struct TickerLine {
    AlarmRecord record;
    int left;
    int right;
};

class CTickerQueue {
public:
    static constexpr size_t kCapacity = 50;
    static constexpr int kItemWidth = 220;  // the widest a line is drawn
    static constexpr int kStartGap = 30;    // where a new line starts beyond the right edge

    // Queues a copy; returns how many alarms were queued before it (after a
    // drop), which chooses the scroll period.
    size_t Push(const AlarmRecord& record);

    // One scroll step over a bar `width` pixels wide: every started line moves
    // a pixel left, the next waiting one starts once the line before it is
    // inside the bar, lines that left the bar go. `lineWidth` measures a
    // record's text. The lines to draw, oldest first.
    std::vector<TickerLine> Tick(int width, const std::function<int(const AlarmRecord&)>& lineWidth);

    // Empties the queue and returns its alarms newest first.
    std::vector<AlarmRecord> TakeNewestFirst();
    void Clear();

    size_t Count() const;
    // Alarms dropped because the queue was full, since it was made.
    size_t Dropped() const;

private:
    struct Item {
        AlarmRecord record;
        bool started = false;
        int offset = 0;
    };

    mutable std::mutex m_mutex;
    std::deque<Item> m_items;
    size_t m_dropped = 0;
};
