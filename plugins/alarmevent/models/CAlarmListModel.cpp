/*
 * Drives the list's pages: a new query resets them and requests page 1, a move tries the cache
 * before it requests. Only a step that worked sets the current page. The model may go during a
 * request, so a weak pointer is tested before any member is touched again.
 */
#include "plugins/alarmevent/models/CAlarmListModel.h"

#include "plugins/alarmevent/models/AlarmPageRequest.h"
#include "plugins/alarmevent/models/AlarmRights.h"
#include "plugins/alarmevent/models/AlarmRowText.h"

bool CAlarmListModel::HasRight() const { return HasAlarmRight(m_rights.c_str()); }

CAlarmListModel::Outcome CAlarmListModel::NewQuery(const AlarmQuery& query) {
    if (!HasRight()) return Outcome{false, kNoAlarmRight, BarEmpty()};
    // Comes after the rights check, so a refused query keeps the old rows and query.
    m_pages->Reset();
    m_query = query;
    m_query.pageSize = kAlarmPageSize;
    const std::weak_ptr<CAlarmPages> alive = m_pages;
    const int rc = RequestAlarmPage(m_config, m_query, 1, alive);
    if (alive.expired()) return Outcome{false, kAlarmListGone, BarEmpty()};
    if (rc != 0) return Outcome{true, rc, BarEmpty()};  // the reset list stays empty
    m_pages->SetCurrentPage(1);
    return Outcome{true, 0, BarAfterQuery(PageCount(m_pages->Total()))};
}

CAlarmListModel::Outcome CAlarmListModel::Move(PageButton button, int goNumber) {
    const int pages = PageCount(m_pages->Total());
    std::optional<int> target = TargetPage(button, m_pages->CurrentPage(), pages, goNumber);
    // Current page 0 means no query has succeeded since the reset; First, which has a target even
    // then, must do nothing.
    if (!target || m_pages->CurrentPage() < 1) return Outcome{false, 0, BarEmpty()};
    if (!m_pages->LoadFromCache(*target)) {
        const std::weak_ptr<CAlarmPages> alive = m_pages;
        const int rc = RequestAlarmPage(m_config, m_query, *target, alive);
        if (alive.expired()) return Outcome{false, kAlarmListGone, BarEmpty()};
        if (rc != 0) return Outcome{false, rc, BarEmpty()};  // the page stays as it was
    }
    m_pages->SetCurrentPage(*target);
    return Outcome{true, 0, BarAfterMove(button, *target, PageCount(m_pages->Total()))};
}

void CAlarmListModel::BeginHandOver() {
    m_pages->Reset();
    m_query = AlarmQuery{};
}

void CAlarmListModel::AddHandedOver(const AlarmRecord& pushed) { m_pages->AddHandedOver(HandedOverRow(pushed)); }

PagingBarState CAlarmListModel::EndHandOver() { return BarAfterHandOver(); }
