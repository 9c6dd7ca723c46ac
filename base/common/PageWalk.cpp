/*
 * Decides after each page whether to ask for another, using the per-page counts that NoteRow
 * gathers and EndPage folds into the running total and clears. Each way out except holding the
 * announced total marks the walk incomplete.
 */
#include "common/PageWalk.h"

#include <algorithm>
#include <climits>

CPageWalk::CPageWalk(int pageSize, long long rowCap)
    : m_pageSize(std::max(1, pageSize)), m_rowCap(std::max(1LL, rowCap)) {}

bool CPageWalk::NoteRow(const std::string& key) {
    ++m_notedOnPage;
    // Past the cap the walk ends anyway; the keys stay bounded by it.
    if (static_cast<long long>(m_keys.size()) >= m_rowCap) return false;
    if (!m_keys.insert(key).second) return false;
    ++m_newOnPage;
    return true;
}

bool CPageWalk::EndPage(bool ok, long long rows, long long total) {
    ++m_pages;
    // Rows never noted count as new: 50 rows, 40 noted, 35 of them new, gives 35 + 10 = 45.
    const long long newRows = m_newOnPage + std::max(0LL, rows - m_notedOnPage);
    m_notedOnPage = 0;
    m_newOnPage = 0;
    if (!ok) return Stop(true);
    total = std::max(0LL, total);
    m_announced = std::max(m_announced, total);
    m_held += newRows;
    // Tested before the cap, so a list that exactly fills the cap still ends complete.
    if (m_held >= total) return Stop(false);
    if (m_held >= m_rowCap) {
        m_cut = true;
        return Stop(true);
    }
    if (rows <= 0 || newRows <= 0) return Stop(true);
    const long long pageBound = total / m_pageSize + (total % m_pageSize != 0 ? 1 : 0) + 1;
    if (m_pages >= pageBound) return Stop(true);
    if (rows >= INT_MAX - m_nextRow) return Stop(true);
    m_nextRow += rows;
    return true;
}

bool CPageWalk::Stop(bool incomplete) {
    m_incomplete = incomplete;
    return false;
}
