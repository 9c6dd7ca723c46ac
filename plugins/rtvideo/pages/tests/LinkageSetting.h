#pragma once
// An alarm linkage as the simulated device keeps it: recording of the
// channels in `recordMask` for 30 s, a 7 s beep, output channels 3 for 10 s,
// three snapshots 2 s apart, e-mail as given.
#include "tests/support/cms/SimElement.h"

inline cmssim::SimElement LinkageSetting(int alarmKind, const char* recordMask, int emailEnable) {
    cmssim::SimElement fields;
    fields.Add("alarmType", alarmKind);
    cmssim::SimElement& action = fields.Add("jointAction");
    cmssim::SimElement& record = action.Add("jointRecord");
    record.Add("recordEnableChannel", recordMask);
    record.Add("recordSecond", 30);
    cmssim::SimElement& io = action.Add("jointIO");
    io.Add("beepEnable", 1);
    io.Add("beepSecond", 7);
    io.Add("outputEnableChannel", "3");
    io.Add("outputTimes", 10);
    cmssim::SimElement& snap = action.Add("jointSnap");
    snap.Add("snapEnableChannel", "0");
    snap.Add("snapInterval", 2);
    snap.Add("snapTimes", 3);
    action.Add("jointEmail").Add("emailEnable", emailEnable);
    return fields;
}
