#pragma once
// One reference to the video-configuration interface for one step, released
// on every path.
#include "device/IDeviceConfig.h"
#include "device/config/IZVideoCfg.h"

class VideoCfgRef {
public:
    explicit VideoCfgRef(IDeviceConfig* config) : m_cfg(config ? config->GetVideoCfg() : nullptr) {}
    ~VideoCfgRef() {
        if (m_cfg) m_cfg->Release();
    }
    VideoCfgRef(const VideoCfgRef&) = delete;
    VideoCfgRef& operator=(const VideoCfgRef&) = delete;
    IZVideoCfg* operator->() const { return m_cfg; }
    explicit operator bool() const { return m_cfg != nullptr; }

private:
    IZVideoCfg* m_cfg;
};
