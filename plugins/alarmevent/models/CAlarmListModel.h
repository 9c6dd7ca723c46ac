#pragma once
// What the alarm list does, without its widgets: the stored query, the pages
// and their cache, paging through the CMS, the ticker's hand-over and the
// alarm right. The list window shows what each step returns.
#include <memory>
#include <string>

#include "device/config/ConfigRecords.h"
#include "plugins/alarmevent/models/CAlarmPages.h"
#include "plugins/alarmevent/models/PagingBar.h"

class IDeviceConfig;

// The user lacks the alarm right (nothing was asked).
constexpr int kNoAlarmRight = -2;
// The model went (its list closed) while the request waited: touch nothing.
constexpr int kAlarmListGone = -3;

class CAlarmListModel {
public:
    struct Outcome {
        bool changed;  // the rows and the bar are new
        int rc;        // 0, kNoAlarmRight, kNoAlarmInterface or the request's code
        PagingBarState bar;
    };

    // `config` is borrowed and may be null (every request then fails).
    explicit CAlarmListModel(IDeviceConfig* config) : m_config(config) {}

    void SetRights(const std::string& rights) { m_rights = rights; }
    bool HasRight() const;

    // A new query: the list starts over with its first page.
    Outcome NewQuery(const AlarmQuery& query);
    // A paging button; `goNumber` is the page-number box's value for GO.
    Outcome Move(PageButton button, int goNumber);

    // The ticker's hand-over: clear, the records newest first, show.
    void BeginHandOver();
    void AddHandedOver(const AlarmRecord& pushed);
    PagingBarState EndHandOver();

    CAlarmPages& Pages() { return *m_pages; }
    const CAlarmPages& Pages() const { return *m_pages; }

private:
    IDeviceConfig* m_config;
    std::string m_rights;
    AlarmQuery m_query{};
    // Shared only so that a request's sink can tell it went during the wait.
    std::shared_ptr<CAlarmPages> m_pages = std::make_shared<CAlarmPages>();
};
