#pragma once
// The device-configuration object: every device operation of the plug-ins
// becomes one CMS request on a command channel, either one the caller attaches
// or one the object opens itself with Login.
//
// Requests that address a device or channel carry the envelope sessionId,
// domainId, domainNode (the caller's route, domain ids separated by
// backslashes, as one `id` child per piece with the attribute `count`), then
// the target puId or guId.
#include "common/TavUnknown.h"
#include "device/DeviceRecords.h"

class IDataLogCB;
class INotifyEventCB;
class IStreamCB;
class IZevoCommand;
class IZVideoCfg;
class IZDevCfg;
class IAlarmCfg;
class IPTZCfg;

class IDeviceConfig : public ITavUnknown {
public:
    // Opens a channel of its own and logs in: 0, -8001, -8052 or the channel's connect code.
    virtual int32_t Login(const char* host, int port, const char* user, const char* password, int timeoutMs) = 0;
    // Borrows the caller's channel; null texts are taken as empty. Always 0.
    virtual int32_t Attach(IZevoCommand* channel, const char* puId, const char* domainId, const char* sessionId) = 0;
    // Ends a login; does nothing to an attached object.
    virtual void Logout() = 0;

    virtual int32_t GetMediaURL(const ZMediaUrlRequest* request, ZMediaUrlAnswer* answer) = 0;
    virtual int32_t GetStoreLog(const char* guId, const char* domainId, const char* route, const ZStoreLogQuery* query,
                                IDataLogCB* sink) = 0;
    virtual int32_t GetGuMss(const char* guId, const char* domainId, const char* route, ZGuMssList* result) = 0;
    virtual int32_t GetGuMapLocation(const char* guId, const char* domainId, const char* route,
                                     GuMapLocation* result) = 0;

    virtual int32_t FirmwareUpgrade(const wchar_t* path, char* address, int size) = 0;
    virtual int32_t StartUpgradeData(IStreamCB* sink) = 0;
    virtual int32_t StopUpgradeData() = 0;

    // The configuration sub-interfaces with one reference for the caller, who
    // releases it after use; null when the object has none.
    virtual IZVideoCfg* GetVideoCfg() = 0;
    virtual IZDevCfg* GetDevCfg() = 0;
    virtual IAlarmCfg* GetAlarmCfg() = 0;
    virtual IPTZCfg* GetPTZCfg() = 0;

    virtual int32_t GetTransparentParam(int channel, int type, void* buffer, int* length, int routeFlag,
                                        const char* puId, const char* domainId, const char* route) = 0;
    virtual int32_t SetTransparentParam(int channel, int type, const void* data, int length, int, int, int, int) = 0;
    virtual int32_t RegisterNotify(INotifyEventCB* sink) = 0;
    virtual int32_t ControlDev(int channel, int type, const void* data, int length) = 0;
    // Accepted and without effect.
    virtual int32_t SetGlobalString(const char* text) = 0;

protected:
    virtual ~IDeviceConfig() = default;
};
