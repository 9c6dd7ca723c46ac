/*
 * Decides how an alarm's handling dialog opens and sends the finished handling, both through the
 * alarm interface fetched anew from the device configuration for each call.
 */
#include "plugins/alarmevent/models/AlarmHandling.h"

#include <cstdlib>

#include "common/StringUtil.h"
#include "device/IDeviceConfig.h"
#include "device/config/IAlarmCfg.h"
#include "plugins/alarmevent/models/AlarmNote.h"
#include "plugins/alarmevent/models/AlarmPageRequest.h"
#include "plugins/alarmevent/models/AlarmRowText.h"
#include "xml/ZXmlPtr.h"

HandlingView OpenHandling(IDeviceConfig* config, const AlarmRecord& alarm) {
    HandlingView view{alarm.state == kAlarmStateUntreated, 0, AlarmDealInfo{}};
    ZXmlPtr<IAlarmCfg> alarmCfg(config ? config->GetAlarmCfg() : nullptr);
    if (!alarmCfg) {
        view.rc = kNoAlarmInterface;
        return view;
    }
    // An untreated alarm has no handling to ask for: rc stays 0 and the record zeroed.
    if (view.forHandling) return view;
    const std::string id = TextFromField(alarm.alarmId, sizeof alarm.alarmId);
    view.rc = alarmCfg->GetAlarmState(id.c_str(), &view.record);
    // Drops whatever a failed query may have written, so the dialog shows empty fields.
    if (view.rc != 0) view.record = AlarmDealInfo{};
    return view;
}

int SendHandling(IDeviceConfig* config, const AlarmRecord& alarm, const std::string& note) {
    ZXmlPtr<IAlarmCfg> alarmCfg(config ? config->GetAlarmCfg() : nullptr);
    if (!alarmCfg) return kNoAlarmInterface;
    // The id and record are locals, so the request does not depend on `alarm` outliving the wait.
    const std::string id = TextFromField(alarm.alarmId, sizeof alarm.alarmId);
    const AlarmDealInfo record = HandlingRecord(id.c_str(), note);
    return alarmCfg->DealAlarm(id.c_str(), &record);
}

// Widened first because abs of the smallest int would overflow; -12 and 12 both give "Z12".
std::string HandlingErrorKey(int rc) { return "Z" + std::to_string(std::abs(static_cast<long long>(rc))); }
