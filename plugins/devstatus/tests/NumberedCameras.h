#pragma once
// Cameras "PU-IPC-1" ("Camera 1") to "PU-IPC-<count>" in area 10 of domain
// 1000, for the device-status tab's tests and benchmark; every
// `offlineEvery`-th one is off line.
#include <memory>
#include <string>

#include "tests/support/cms/SimOrganisation.h"

inline void AddNumberedCameras(cmssim::SimOrganisation& organisation, int count, int offlineEvery) {
    for (int i = 1; i <= count; ++i) {
        cmssim::SimDevice device;
        device.id = "PU-IPC-" + std::to_string(i);
        device.name = "Camera " + std::to_string(i);
        device.domainId = "1000";
        device.areaId = "10";
        device.state = i % offlineEvery == 0 ? 0 : 1;
        organisation.AddDevice(device);
    }
}
