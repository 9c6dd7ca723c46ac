/*
 * Fetches one page of alarms by sending a copy of the stored query with that page's start row.
 */
#include "plugins/alarmevent/models/AlarmPageRequest.h"

#include "common/TavUnknown.h"
#include "device/IDeviceConfig.h"
#include "device/config/IAlarmCfg.h"
#include "plugins/alarmevent/models/CAlarmLogCB.h"
#include "plugins/alarmevent/models/CAlarmPages.h"
#include "plugins/alarmevent/models/PagingBar.h"
#include "xml/ZXmlPtr.h"

int RequestAlarmPage(IDeviceConfig* config, const AlarmQuery& query, int page, std::weak_ptr<CAlarmPages> pages) {
    ZXmlPtr<IAlarmCfg> alarm(config ? config->GetAlarmCfg() : nullptr);
    if (!alarm) return kNoAlarmInterface;
    // Changing the copy keeps the caller's startRow as it was.
    AlarmQuery request = query;
    request.pageSize = kAlarmPageSize;
    request.startRow = FirstRowOf(page);
    // The smart pointer holds the receiver until GetAlarm has returned.
    ZXmlPtr<CAlarmLogCB> sink(new CAlarmLogCB(std::move(pages)));
    return alarm->GetAlarm(&request, sink.get());
}
