/*
 * Gathers an answer's rows from OnBegin to OnEnd, which stores them in one step with the total, so
 * the pages don't change while records still arrive.
 */
#include "plugins/alarmevent/models/CAlarmLogCB.h"

#include <cstring>

int32_t CAlarmLogCB::OnBegin(int first, int) {
    m_rows.clear();
    m_next = first;
    return 0;
}

int32_t CAlarmLogCB::OnData(const void* record, int size) {
    if (!record || size < static_cast<int>(sizeof(AlarmRecord))) return 0;
    AlarmRecord row;
    std::memcpy(&row, record, sizeof row);
    m_rows[m_next++] = row;
    return 0;
}

int32_t CAlarmLogCB::OnEnd(int total, int) {
    if (const std::shared_ptr<CAlarmPages> pages = m_pages.lock()) pages->StoreResults(total, m_rows);
    m_rows.clear();
    return 0;
}
