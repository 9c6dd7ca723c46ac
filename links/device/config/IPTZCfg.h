#pragma once
// The PTZ interface of one channel (GU): serial settings, direct commands,
// presets, cruise ways, 3D positioning and cruise capabilities. Names travel
// as the message's UTF-8 bytes.
#include "common/TavUnknown.h"
#include "device/config/ConfigRecords.h"

class IDataLogCB;

class IPTZCfg : public ITavUnknown {
public:
    virtual int32_t GetPTZParameter(const char* guId, const char* domainId, const char* route,
                                    PTZParameter* parameter) = 0;
    virtual int32_t SetPTZParameter(const char* guId, const char* domainId, const char* route,
                                    const PTZParameter* parameter) = 0;
    // The device's own result code once answered.
    virtual int32_t ControlPTZCmd(const char* guId, const char* domainId, const char* route, int direction,
                                  int param) = 0;
    // OnBegin(0, 0), a PresetPoint per preset, OnEnd(announced count, -1).
    virtual int32_t GetPresetPointSet(const char* guId, const char* domainId, const char* route, IDataLogCB* sink) = 0;
    virtual int32_t SetPresetPoint(const char* guId, const char* domainId, const char* route, int presetAction,
                                   const PresetPoint* point) = 0;
    virtual int32_t GetCruiseWaySet(const char* guId, const char* domainId, const char* route, CruiseWaySet* set) = 0;
    // `cruiseNo` of the record says which way; the rest is filled.
    virtual int32_t GetCruiseWay(const char* guId, const char* domainId, const char* route, CruiseWay* way) = 0;
    // The number the device assigned is written back into `cruiseNo`.
    virtual int32_t AddCruiseWay(const char* guId, const char* domainId, const char* route, CruiseWay* way) = 0;
    virtual int32_t ModifyCruiseWay(const char* guId, const char* domainId, const char* route,
                                    const CruiseWay* way) = 0;
    virtual int32_t SetCruiseWay(const char* guId, const char* domainId, const char* route, int cruiseAction,
                                 uint8_t cruiseNo) = 0;
    // The device's own result code once answered.
    virtual int32_t Control3D(const char* guId, const char* domainId, const char* route,
                              const Control3DParameter* parameter) = 0;
    virtual int32_t Goback3D(const char* guId) = 0;
    virtual int32_t GetCruiseCapabilitySet(const char* guId, CruiseCapability* capability) = 0;

protected:
    virtual ~IPTZCfg() = default;
};
