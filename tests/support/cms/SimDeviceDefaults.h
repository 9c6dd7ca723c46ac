#pragma once
// A plausible device configuration for a simulated device: what its
// information, platform, network, PPPoE, DDNS and UPnP requests and the
// picture of each video channel answer until something is set. The front end stores it for every device of its
// organisation; tests that need other values store their own.
#include <string>

#include "tests/support/cms/SimElement.h"

namespace cmssim {

class SimDeviceState;

// The settings stored, by name, in the order they are stored.
SimElement DefaultDeviceInfo(const std::string& puId);
SimElement DefaultPlatformInfo();
SimElement DefaultNetworkInfo(int deviceNumber);
SimElement DefaultPppoeInfo();
SimElement DefaultDdnsConfig();
SimElement DefaultUpnpParameter();
SimElement DefaultFtpParameter();
SimElement DefaultSmtpParameter();
SimElement DefaultDiskInfo();
SimElement DefaultDeviceTime();
SimElement DefaultDeviceNtpInfo();
SimElement DefaultSerialParameter(int serialNo);
SimElement DefaultDisplayParameter();

// Stores all of them for `puId`; `deviceNumber` keeps the addresses of devices apart.
void StoreDeviceDefaults(SimDeviceState& state, const std::string& puId, int deviceNumber);
// Stores the picture and the default picture a real camera reports for video channel `guId`.
void StoreVideoChannelDefaults(SimDeviceState& state, const std::string& guId);

}  // namespace cmssim
