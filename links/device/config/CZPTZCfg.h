/*
 * Declares the pan-tilt-zoom part of the device configuration, with calls for parameters, presets,
 * cruises and 3D positioning. The class adds no data of its own: what it works with is the owner
 * reference in CConfigBase, bound once by the inherited constructor. AddRef and Release go to that
 * owner too, so the owner must outlive this object, and holding this interface is what keeps the
 * owner counted.
 */
#pragma once
// The PTZ sub-object of the device-configuration object.
#include "device/config/ConfigBase.h"
#include "device/config/IPTZCfg.h"

// The base stores a reference, so the name is enough here. Code that instantiates the base's
// AddRef and Release needs the full CDeviceConfig.
class CDeviceConfig;

class CZPTZCfg : public CConfigBase<CDeviceConfig, IPTZCfg> {
public:
    using CConfigBase::CConfigBase;

    int32_t GetPTZParameter(const char* guId, const char* domainId, const char* route,
                            PTZParameter* parameter) override;
    int32_t SetPTZParameter(const char* guId, const char* domainId, const char* route,
                            const PTZParameter* parameter) override;
    int32_t ControlPTZCmd(const char* guId, const char* domainId, const char* route, int direction, int param) override;
    int32_t GetPresetPointSet(const char* guId, const char* domainId, const char* route, IDataLogCB* sink) override;
    int32_t SetPresetPoint(const char* guId, const char* domainId, const char* route, int presetAction,
                           const PresetPoint* point) override;
    int32_t GetCruiseWaySet(const char* guId, const char* domainId, const char* route, CruiseWaySet* set) override;
    int32_t GetCruiseWay(const char* guId, const char* domainId, const char* route, CruiseWay* way) override;
    int32_t AddCruiseWay(const char* guId, const char* domainId, const char* route, CruiseWay* way) override;
    int32_t ModifyCruiseWay(const char* guId, const char* domainId, const char* route, const CruiseWay* way) override;
    int32_t SetCruiseWay(const char* guId, const char* domainId, const char* route, int cruiseAction,
                         uint8_t cruiseNo) override;
    int32_t Control3D(const char* guId, const char* domainId, const char* route,
                      const Control3DParameter* parameter) override;
    // Like GetCruiseCapabilitySet, takes only the channel, without a domain or route.
    int32_t Goback3D(const char* guId) override;
    int32_t GetCruiseCapabilitySet(const char* guId, CruiseCapability* capability) override;

private:
    // source is a reference, so a caller must have checked its own pointer before passing the
    // record on.
    int32_t SendCruiseWay(const char* type, const char* guId, const char* domainId, const char* route, CruiseWay* way,
                          const CruiseWay& source);
};
