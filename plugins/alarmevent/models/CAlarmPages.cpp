#include "plugins/alarmevent/models/CAlarmPages.h"

#include <climits>

#include "plugins/alarmevent/models/AlarmRowText.h"
#include "plugins/alarmevent/models/PagingBar.h"

void CAlarmPages::Reset() {
    m_page.clear();
    m_cache.clear();
    m_total = 0;
    m_current = 0;
}

bool CAlarmPages::LoadFromCache(int page) {
    const int first = FirstRowOf(page);
    if (page < 1 || !m_cache.count(first)) return false;
    m_page.clear();
    // The last page of an INT_MAX total ends at INT_MAX: no row number past it.
    for (int step = 0; step < kAlarmPageSize && first <= INT_MAX - step; ++step) {
        auto cached = m_cache.find(first + step);
        if (cached == m_cache.end()) break;
        m_page.insert(*cached);
    }
    return true;
}

void CAlarmPages::StoreResults(int total, const Rows& rows) {
    m_page = rows;
    for (const auto& row : rows) m_cache[row.first] = row.second;
    m_total = total;
}

void CAlarmPages::AddHandedOver(const AlarmRecord& row) { m_page.emplace(static_cast<int>(m_page.size()), row); }

void CAlarmPages::MarkTreated(int row) {
    // The cache too: paging back must not show a handled alarm untreated.
    for (Rows* rows : {&m_page, &m_cache}) {
        auto found = rows->find(row);
        if (found != rows->end()) found->second.state = kAlarmStateTreated;
    }
}

const AlarmRecord* CAlarmPages::Row(int row) const {
    auto found = m_page.find(row);
    return found == m_page.end() ? nullptr : &found->second;
}
