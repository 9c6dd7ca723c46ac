#pragma once
// One device-configuration object held by the sheet, dialog or worker that
// made it, given back with its own Release.
#include <string>

#include "common/ReleasePtr.h"
#include "device/IDeviceConfig.h"
#include "device/ZevoDevice.h"

using DeviceConfigPtr = ReleasePtr<IDeviceConfig>;

// Whom a device object's requests speak for: the borrowed command channel and
// its session, the device (empty for none) and its domain.
struct DeviceIdentity {
    IZevoCommand* channel = nullptr;
    std::string puId;
    std::string domainId;
    std::string sessionId;
};

// A device object of its own for one user or one request, given its identity
// once, here: nobody re-targets it while a request of its user waits for the
// CMS. Null when none could be made.
inline DeviceConfigPtr DeviceConfigFor(const DeviceIdentity& identity) {
    DeviceConfigPtr config(CreateDevConfig());
    if (config)
        config->Attach(identity.channel, identity.puId.c_str(), identity.domainId.c_str(), identity.sessionId.c_str());
    return config;
}
