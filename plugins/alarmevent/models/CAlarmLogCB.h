#pragma once
// The sink of one alarm-log request: collects the page's rows under their
// absolute indices and stores them in the pages when the answer ends; pages
// that went while the request waited (the list closed) are left alone.
#include <memory>

#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "device/IDataLogCB.h"
#include "plugins/alarmevent/models/CAlarmPages.h"

class CAlarmLogCB : public TavUnknownImpl<IDataLogCB> {
public:
    explicit CAlarmLogCB(std::weak_ptr<CAlarmPages> pages) : m_pages(std::move(pages)) {}
    int32_t OnBegin(int first, int last) override;
    int32_t OnData(const void* record, int size) override;
    int32_t OnEnd(int total, int session) override;

private:
    std::weak_ptr<CAlarmPages> m_pages;
    CAlarmPages::Rows m_rows;
    int m_next = 0;
};
