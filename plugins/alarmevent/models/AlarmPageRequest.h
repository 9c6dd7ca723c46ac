#pragma once
// One page of the stored query from the CMS through the device-configuration
// object. On success the page's rows are the pages' page and join the cache;
// on failure nothing changes and the code says why. The request waits on the
// user-interface thread, where the pages' owner may go meanwhile: the pages
// are held weakly and, when gone, nothing is stored.
#include <memory>

#include "device/config/ConfigRecords.h"

class IDeviceConfig;
class CAlarmPages;

// The object offers no alarm interface (no request was sent).
constexpr int kNoAlarmInterface = -1;

// 0, kNoAlarmInterface or IAlarmCfg::GetAlarm's code. `query` keeps its
// startRow whatever the outcome.
int RequestAlarmPage(IDeviceConfig* config, const AlarmQuery& query, int page, std::weak_ptr<CAlarmPages> pages);
