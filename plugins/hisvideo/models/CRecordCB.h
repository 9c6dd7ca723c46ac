#pragma once
// The sink of one GetStoreLog call: collects the rows of the call under their
// row indexes and hands them to the query at the end.
#include <map>

#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "device/DeviceRecords.h"
#include "device/IDataLogCB.h"

class CRecordQuery;

class CRecordCB : public TavUnknownImpl<IDataLogCB> {
public:
    explicit CRecordCB(CRecordQuery* query) : m_query(query) {}
    int32_t OnBegin(int first, int last) override;
    int32_t OnData(const void* record, int size) override;
    int32_t OnEnd(int total, int session) override;

private:
    CRecordQuery* m_query;
    int m_next = 0;
    std::map<int, ZStoreLogRecord> m_rows;
};
