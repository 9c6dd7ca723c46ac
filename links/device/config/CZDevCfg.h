/*
 * Declares the class through which a caller reads and changes a device's settings by the IZDevCfg
 * interface. Each call names the device by puId, and all but GetP2PID also take a domain and a
 * route. A call sends its request and evaluates the answer before it returns; getters fill a
 * record the caller owns, setters take a const one, and a null record is refused. The class adds
 * no fields: parser, session and sending come from the owner, which must be alive during each
 * call.
 */
#pragma once
// The device-parameter sub-object of the device-configuration object.
#include "device/config/ConfigBase.h"
#include "device/config/IZDevCfg.h"

class CDeviceConfig;

class CZDevCfg : public CConfigBase<CDeviceConfig, IZDevCfg> {
public:
    using CConfigBase::CConfigBase;

    int32_t GetDeviceInfo(const char* puId, const char* domainId, const char* route, DeviceInfo* info) override;
    int32_t GetPlatformInfo(const char* puId, const char* domainId, const char* route, PlatformInfo* info) override;
    int32_t SetPlatformInfo(const char* puId, const char* domainId, const char* route,
                            const PlatformInfo* info) override;
    int32_t GetDiskInfo(const char* puId, const char* domainId, const char* route, DiskInfo* info) override;
    int32_t FormatDisk(const char* puId, int diskNo, const char* domainId, const char* route) override;
    int32_t GetFormatProgress(const char* puId, int diskNo, const char* domainId, const char* route,
                              int* progress) override;
    // Clear info before the call if absent interfaces must be recognisable, as their slots aren't
    // touched.
    int32_t GetNetworkInfo(const char* puId, const char* domainId, const char* route, NetworkInfo* info) override;
    int32_t SetNetworkInfo(const char* puId, const char* domainId, const char* route, const NetworkInfo* info) override;
    int32_t GetDeviceTime(const char* puId, const char* domainId, const char* route, DeviceTime* time) override;
    int32_t SetDeviceTime(const char* puId, const char* domainId, const char* route, const DeviceTime* time) override;
    int32_t GetDeviceNTPInfo(const char* puId, const char* domainId, const char* route, DeviceNTPInfo* info) override;
    int32_t SetDeviceNTPInfo(const char* puId, const char* domainId, const char* route,
                             const DeviceNTPInfo* info) override;
    int32_t GetSerialParameter(const char* puId, int serialNo, const char* domainId, const char* route,
                               SerialParameter* parameter) override;
    int32_t SetSerialParameter(const char* puId, const char* domainId, const char* route,
                               const SerialParameter* parameter) override;
    int32_t GetFTPParameter(const char* puId, const char* domainId, const char* route,
                            FTPParameter* parameter) override;
    int32_t SetFTPParameter(const char* puId, const char* domainId, const char* route,
                            const FTPParameter* parameter) override;
    int32_t GetSMTPParameter(const char* puId, const char* domainId, const char* route,
                             SMTPParameter* parameter) override;
    int32_t SetSMTPParameter(const char* puId, const char* domainId, const char* route,
                             const SMTPParameter* parameter) override;
    int32_t GetUPNPParameter(const char* puId, const char* domainId, const char* route,
                             UPNPParameter* parameter) override;
    int32_t SetUPNPParameter(const char* puId, const char* domainId, const char* route,
                             const UPNPParameter* parameter) override;
    int32_t GetPPPOEInfo(const char* puId, const char* domainId, const char* route, PPPOEInfo* info) override;
    int32_t SetPPPOEInfo(const char* puId, const char* domainId, const char* route, const PPPOEInfo* info) override;
    // The return value may be the device's own result code, so compare it with ZDEV_OK rather than
    // with a fixed set of ZDEV_ERR codes.
    int32_t ControlDevice(const char* puId, int command, const char* domainId, const char* route) override;
    int32_t GetDdnsConfig(const char* puId, const char* domainId, const char* route, DdnsConfig* config) override;
    int32_t SetDdnsConfig(const char* puId, const char* domainId, const char* route, const DdnsConfig* config) override;
    // id has to point to 32 writable bytes; the signature carries no size, so a change of that
    // width in the implementation concerns all callers.
    int32_t GetP2PID(const char* puId, char* id) override;
};
