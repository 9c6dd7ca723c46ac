/*
 * Holds alarms in arrival order and turns each tick into line positions. New alarms join at the
 * back while Tick walks from the front, so a line's start depends on the one before it. Each item
 * carries its own scroll offset between ticks.
 */
#include "plugins/alarmtipbar/models/CTickerQueue.h"

#include <algorithm>

size_t CTickerQueue::Push(const AlarmRecord& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_items.size() >= kCapacity) {
        m_items.pop_front();
        ++m_dropped;
    }
    const size_t before = m_items.size();
    m_items.push_back(Item{record, false, 0});
    return before;
}

// `lineWidth` runs with the lock held, so it must not call back into this queue.
std::vector<TickerLine> CTickerQueue::Tick(int width, const std::function<int(const AlarmRecord&)>& lineWidth) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<TickerLine> lines;
    // Zero lets the front alarm start at once on a bar of positive width.
    int lastRight = 0;
    for (auto item = m_items.begin(); item != m_items.end();) {
        if (!item->started) {
            if (lastRight >= width) break;  // waits until the line before it is inside the bar
            item->started = true;
        }
        ++item->offset;
        // With width 440 the first tick gives left 440 - 1 + 30 = 469; a 100 pixel line is erased
        // on tick 570, when right reaches 0.
        const int left = width - item->offset + kStartGap;
        const int right = left + std::min(lineWidth(item->record), kItemWidth);
        if (right <= 0) {
            item = m_items.erase(item);  // scrolled out on the left
            continue;
        }
        lines.push_back(TickerLine{item->record, left, right});
        lastRight = right;
        ++item;
    }
    return lines;
}

std::vector<AlarmRecord> CTickerQueue::TakeNewestFirst() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<AlarmRecord> records;
    records.reserve(m_items.size());
    for (auto item = m_items.rbegin(); item != m_items.rend(); ++item) records.push_back(item->record);
    m_items.clear();
    return records;
}

void CTickerQueue::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.clear();
}

size_t CTickerQueue::Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size();
}

size_t CTickerQueue::Dropped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}
