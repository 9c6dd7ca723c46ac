#pragma once
// The handling dialog's requests, without its widgets: how it opens for an
// alarm (for handling, or read-only with the CMS's handling record) and the
// handling itself.
#include <string>

#include "device/config/AlarmRecord.h"
#include "device/config/ConfigRecords.h"

class IDeviceConfig;

struct HandlingView {
    bool forHandling;      // state exactly 1: the note is written and sent
    int rc;                // the state query's code when it failed, else 0
    AlarmDealInfo record;  // what the CMS keeps of a handled alarm
};

// Without the alarm interface rc is kNoAlarmInterface and the dialog does not
// open; a failed state query opens read-only with the code shown.
HandlingView OpenHandling(IDeviceConfig* config, const AlarmRecord& alarm);

// Sends the note: 0, kNoAlarmInterface or DealAlarm's code. `note` must not
// be empty (NoteForHandling).
int SendHandling(IDeviceConfig* config, const AlarmRecord& alarm, const std::string& note);

// The language key of a refused handling: "Z<code>" in section "Zerrcode".
std::string HandlingErrorKey(int rc);
