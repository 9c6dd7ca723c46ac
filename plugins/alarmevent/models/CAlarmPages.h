#pragma once
// The alarm list's rows: the page shown and the cache of every row fetched
// since the last reset, both under their absolute row indices, with the total
// of the last answer and the current page. Runs on the user-interface thread.
#include <cstddef>
#include <map>

#include "device/config/AlarmRecord.h"

class CAlarmPages {
public:
    using Rows = std::map<int, AlarmRecord>;

    // Page 0, total 0, no rows.
    void Reset();

    // Fills the page from the cache when the cache holds the page's first row.
    bool LoadFromCache(int page);
    // An answer: its rows become the page and join the cache.
    void StoreResults(int total, const Rows& rows);
    // A ticker hand-over's record, appended to the page only.
    void AddHandedOver(const AlarmRecord& row);
    // A handled alarm: treated in the page and in the cache.
    void MarkTreated(int row);

    const Rows& Page() const { return m_page; }
    const AlarmRecord* Row(int row) const;
    size_t CachedRows() const { return m_cache.size(); }
    int Total() const { return m_total; }
    int CurrentPage() const { return m_current; }
    void SetCurrentPage(int page) { m_current = page; }

private:
    Rows m_page;
    Rows m_cache;
    int m_total = 0;
    int m_current = 0;
};
