#pragma once
// The alarm interface: alarm-input and masking-alarm parameters of a channel,
// the linkage of an alarm type, the CMS alarm log, the handling of one alarm
// and alarm outputs. Returns 0, -8001 for a missing pointer, -8002 without an
// answer, or the operation's refusal code.
#include "common/TavUnknown.h"
#include "device/config/ConfigRecords.h"

class IDataLogCB;

class IAlarmCfg : public ITavUnknown {
public:
    virtual int32_t GetIoAlarmParameter(const char* guId, const char* domainId, const char* route,
                                        IoAlarmParameter* parameter) = 0;
    virtual int32_t SetIoAlarmParameter(const char* guId, const char* domainId, const char* route,
                                        const IoAlarmParameter* parameter) = 0;
    virtual int32_t GetHideAlarmParameter(const char* guId, const char* domainId, const char* route,
                                          HideAlarmParameter* parameter) = 0;
    virtual int32_t SetHideAlarmParameter(const char* guId, const char* domainId, const char* route,
                                          const HideAlarmParameter* parameter) = 0;
    virtual int32_t GetJointParameter(const char* guId, int alarmType, const char* domainId, const char* route,
                                      JointParameter* parameter) = 0;
    virtual int32_t SetJointParameter(const char* guId, int alarmType, const char* domainId, const char* route,
                                      const JointParameter* parameter) = 0;
    // One page of the alarm log: OnBegin(startRow, 0), an AlarmRecord per
    // alarm, OnEnd(totalCount, -1).
    virtual int32_t GetAlarm(const AlarmQuery* query, IDataLogCB* sink) = 0;
    virtual int32_t GetAlarmState(const char* alarmId, AlarmDealInfo* info) = 0;
    // The CMS's own result code once answered.
    virtual int32_t DealAlarm(const char* alarmId, const AlarmDealInfo* info) = 0;
    // The CMS's own result code once answered.
    virtual int32_t AlarmLinkIO(const char* guId, const char* domainId, const char* route,
                                const AlarmLinkIOParam* parameter) = 0;

protected:
    virtual ~IAlarmCfg() = default;
};
