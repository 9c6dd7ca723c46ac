#pragma once
// One reference to a device's configuration interface for one operation,
// released on every path; null when the panel has none to give.
#include "device/IDeviceConfig.h"
#include "device/config/IZDevCfg.h"

class DevCfgRef {
public:
    explicit DevCfgRef(IDeviceConfig* config) : m_devCfg(config ? config->GetDevCfg() : nullptr) {}
    ~DevCfgRef() {
        if (m_devCfg) m_devCfg->Release();
    }
    DevCfgRef(const DevCfgRef&) = delete;
    DevCfgRef& operator=(const DevCfgRef&) = delete;

    IZDevCfg* get() const { return m_devCfg; }

private:
    IZDevCfg* m_devCfg;
};
