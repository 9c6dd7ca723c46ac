#pragma once
// The device event sink of a logged-in device-configuration object.
#include "common/TavUnknown.h"

// Kinds of OnEvent.
constexpr int kDeviceEventReconnected = 0;  // channel -1, type 0, no data
constexpr int kDeviceEventLinkLost = 1;     // channel -1, type 1, no data
constexpr int kDeviceEventNotify = 2;       // a device event pushed by the CMS

class INotifyEventCB : public ITavUnknown {
public:
    virtual int32_t OnEvent(int channel, int kind, int type, const void* data, int length) = 0;

protected:
    virtual ~INotifyEventCB() = default;
};
