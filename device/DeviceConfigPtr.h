#pragma once
// One device-configuration object held by the sheet, dialog or worker that
// made it, given back with its own Release.
#include <memory>

#include "device/IDeviceConfig.h"

struct DeviceConfigRelease {
    void operator()(IDeviceConfig* config) const {
        if (config) config->Release();
    }
};

using DeviceConfigPtr = std::unique_ptr<IDeviceConfig, DeviceConfigRelease>;
