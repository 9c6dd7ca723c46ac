/*
 * Gives callers an abstract contract for reading and changing device-wide settings; it holds no
 * state and no implementation. A setting that can be changed has a getter filling a caller-owned
 * record and a setter taking the same record type as const, so one field can be changed by
 * fetching the record, editing it and passing it back. Since an answer may leave fields unwritten,
 * initialise the record before the Get and check the return code before using it. Disk formatting
 * and device commands are actions rather than records and have calls of their own.
 */
#pragma once
// The device-parameter interface: settings of one device (PU) as a whole.
// Operations take the device id, the domain id and the domain route (domain
// ids separated by backslashes) unless told otherwise, and return 0 or a
// negative code. Get records are written only where the answer carries a field.
#include "common/TavUnknown.h"
#include "device/config/ConfigRecords.h"

// Callers reach these methods through the virtual table, so their order is part of the binary
// contract: inserting, removing or reordering one shifts the slots after it, and callers and
// implementations must then be rebuilt together.
class IZDevCfg : public ITavUnknown {
public:
    // Has no setter beside it: this record can only be read through the interface.
    virtual int32_t GetDeviceInfo(const char* puId, const char* domainId, const char* route, DeviceInfo* info) = 0;
    virtual int32_t GetPlatformInfo(const char* puId, const char* domainId, const char* route, PlatformInfo* info) = 0;
    virtual int32_t SetPlatformInfo(const char* puId, const char* domainId, const char* route,
                                    const PlatformInfo* info) = 0;
    virtual int32_t GetDiskInfo(const char* puId, const char* domainId, const char* route, DiskInfo* info) = 0;
    // Has no output for progress; poll GetFormatProgress with the same puId and diskNo to follow
    // the work.
    virtual int32_t FormatDisk(const char* puId, int diskNo, const char* domainId, const char* route) = 0;
    // Two results come back: the return code tells whether the query worked, and the progress
    // itself arrives only through `progress`. A return of 0 therefore does not mean that the
    // formatting has finished.
    virtual int32_t GetFormatProgress(const char* puId, int diskNo, const char* domainId, const char* route,
                                      int* progress) = 0;
    virtual int32_t GetNetworkInfo(const char* puId, const char* domainId, const char* route, NetworkInfo* info) = 0;
    virtual int32_t SetNetworkInfo(const char* puId, const char* domainId, const char* route,
                                   const NetworkInfo* info) = 0;
    virtual int32_t GetDeviceTime(const char* puId, const char* domainId, const char* route, DeviceTime* time) = 0;
    virtual int32_t SetDeviceTime(const char* puId, const char* domainId, const char* route,
                                  const DeviceTime* time) = 0;
    virtual int32_t GetDeviceNTPInfo(const char* puId, const char* domainId, const char* route,
                                     DeviceNTPInfo* info) = 0;
    virtual int32_t SetDeviceNTPInfo(const char* puId, const char* domainId, const char* route,
                                     const DeviceNTPInfo* info) = 0;
    virtual int32_t GetSerialParameter(const char* puId, int serialNo, const char* domainId, const char* route,
                                       SerialParameter* parameter) = 0;
    // Unlike the getter there is no serialNo argument, so the record is the only place where the
    // port can be named. Fill that in even when the record did not come from GetSerialParameter.
    virtual int32_t SetSerialParameter(const char* puId, const char* domainId, const char* route,
                                       const SerialParameter* parameter) = 0;
    virtual int32_t GetFTPParameter(const char* puId, const char* domainId, const char* route,
                                    FTPParameter* parameter) = 0;
    virtual int32_t SetFTPParameter(const char* puId, const char* domainId, const char* route,
                                    const FTPParameter* parameter) = 0;
    virtual int32_t GetSMTPParameter(const char* puId, const char* domainId, const char* route,
                                     SMTPParameter* parameter) = 0;
    virtual int32_t SetSMTPParameter(const char* puId, const char* domainId, const char* route,
                                     const SMTPParameter* parameter) = 0;
    virtual int32_t GetUPNPParameter(const char* puId, const char* domainId, const char* route,
                                     UPNPParameter* parameter) = 0;
    virtual int32_t SetUPNPParameter(const char* puId, const char* domainId, const char* route,
                                     const UPNPParameter* parameter) = 0;
    virtual int32_t GetPPPOEInfo(const char* puId, const char* domainId, const char* route, PPPOEInfo* info) = 0;
    virtual int32_t SetPPPOEInfo(const char* puId, const char* domainId, const char* route, const PPPOEInfo* info) = 0;
    // The device's own result code for the command, or -8002 / -8061.
    virtual int32_t ControlDevice(const char* puId, int command, const char* domainId, const char* route) = 0;
    virtual int32_t GetDdnsConfig(const char* puId, const char* domainId, const char* route, DdnsConfig* config) = 0;
    virtual int32_t SetDdnsConfig(const char* puId, const char* domainId, const char* route,
                                  const DdnsConfig* config) = 0;
    // Fills a 32-byte buffer; no domain fields travel.
    virtual int32_t GetP2PID(const char* puId, char* id) = 0;

protected:
    // Protected, so code holding only an interface pointer cannot delete the object through it.
    virtual ~IZDevCfg() = default;
};
