/*
 * Declares the class that implements IAlarmCfg on CConfigBase, with CDeviceConfig as the owner
 * type. Each method returns an int32_t status and hands data over through pointers: getters take a
 * writable record, setters a const one. GetAlarm differs, as it takes an IDataLogCB sink instead
 * of a record. The class adds no fields of its own and inherits its constructors.
 */
#pragma once
// The alarm sub-object of the device-configuration object.
#include "device/config/ConfigBase.h"
#include "device/config/IAlarmCfg.h"

class CDeviceConfig;

class CZAlarmCfg : public CConfigBase<CDeviceConfig, IAlarmCfg> {
public:
    using CConfigBase::CConfigBase;

    int32_t GetIoAlarmParameter(const char* guId, const char* domainId, const char* route,
                                IoAlarmParameter* parameter) override;
    int32_t SetIoAlarmParameter(const char* guId, const char* domainId, const char* route,
                                const IoAlarmParameter* parameter) override;
    int32_t GetHideAlarmParameter(const char* guId, const char* domainId, const char* route,
                                  HideAlarmParameter* parameter) override;
    int32_t SetHideAlarmParameter(const char* guId, const char* domainId, const char* route,
                                  const HideAlarmParameter* parameter) override;
    // The alarm type is an argument of its own beside guId, so a get and a later set of the same
    // record must pass the same one.
    int32_t GetJointParameter(const char* guId, int alarmType, const char* domainId, const char* route,
                              JointParameter* parameter) override;
    int32_t SetJointParameter(const char* guId, int alarmType, const char* domainId, const char* route,
                              const JointParameter* parameter) override;
    int32_t GetAlarm(const AlarmQuery* query, IDataLogCB* sink) override;
    int32_t GetAlarmState(const char* alarmId, AlarmDealInfo* info) override;
    int32_t DealAlarm(const char* alarmId, const AlarmDealInfo* info) override;
    int32_t AlarmLinkIO(const char* guId, const char* domainId, const char* route,
                        const AlarmLinkIOParam* parameter) override;
};
