/*
 * Gathers the rows of one call: the start clears the map and sets the index, each accepted row
 * takes the next index, and the end passes all to the query.
 */
#include "plugins/hisvideo/models/CRecordCB.h"

#include <cstring>

#include "plugins/hisvideo/models/RecordQuery.h"

int32_t CRecordCB::OnBegin(int first, int /*last*/) {
    m_rows.clear();
    m_next = first;
    return 0;
}

int32_t CRecordCB::OnData(const void* record, int size) {
    // A skipped row uses up no index.
    if (record == nullptr || size != static_cast<int>(sizeof(ZStoreLogRecord))) return 0;
    ZStoreLogRecord row;
    std::memcpy(&row, record, sizeof row);
    m_rows[m_next++] = row;
    return 0;
}

int32_t CRecordCB::OnEnd(int total, int session) {
    m_query->OnQueryDone(total, session, m_rows);
    return 0;
}
