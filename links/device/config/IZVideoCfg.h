#pragma once
// The video-parameter interface: encoding, picture, OSD, recording plan,
// motion detection, privacy areas, video loss, resolution and IR-cut control
// of one channel (GU). Request operations take the channel id, the domain id
// and the domain route; Get records are written only where the answer carries
// a field, and never when the Get fails.
#include "common/TavUnknown.h"
#include "device/config/ConfigRecords.h"

class IZVideoCfg : public ITavUnknown {
public:
    // Fixed lowest and highest values; nothing is sent. Always 0.
    virtual int32_t GetEncodeRange(EncodeParameter* lowest, EncodeParameter* highest) = 0;
    virtual int32_t GetDisplayRange(DisplayParameter* lowest, DisplayParameter* highest) = 0;
    // Only the first eight integers of each record.
    virtual int32_t GetOSDRange(OSDParameter* lowest, OSDParameter* highest) = 0;

    virtual int32_t GetEncodeParameter(const char* guId, const char* domainId, const char* route,
                                       EncodeParameter* parameter) = 0;
    virtual int32_t SetEncodeParameter(const char* guId, const char* domainId, const char* route,
                                       const EncodeParameter* parameter) = 0;
    // isDefault asks for the device's default values.
    virtual int32_t GetDisplayParameter(const char* guId, const char* domainId, const char* route,
                                        DisplayParameter* parameter, int isDefault) = 0;
    virtual int32_t SetDisplayParameter(const char* guId, const char* domainId, const char* route,
                                        const DisplayParameter* parameter) = 0;
    virtual int32_t GetOSDParameter(const char* guId, const char* domainId, const char* route,
                                    OSDParameter* parameter) = 0;
    virtual int32_t SetOSDParameter(const char* guId, const char* domainId, const char* route,
                                    const OSDParameter* parameter) = 0;
    virtual int32_t GetRecordParameter(const char* guId, const char* domainId, const char* route,
                                       RecordParameter* parameter) = 0;
    virtual int32_t SetRecordParameter(const char* guId, const char* domainId, const char* route,
                                       const RecordParameter* parameter) = 0;
    virtual int32_t GetMoveAlarmParameter(const char* guId, const char* domainId, const char* route,
                                          MoveAlarmParameter* parameter) = 0;
    virtual int32_t SetMoveAlarmParameter(const char* guId, const char* domainId, const char* route,
                                          const MoveAlarmParameter* parameter) = 0;
    virtual int32_t GetHideParameter(const char* guId, const char* domainId, const char* route,
                                     HideParameter* parameter) = 0;
    virtual int32_t SetHideParameter(const char* guId, const char* domainId, const char* route,
                                     const HideParameter* parameter) = 0;
    virtual int32_t GetVideoLostAlarmParameter(const char* guId, const char* domainId, const char* route,
                                               VideoLostAlarmParameter* parameter) = 0;
    virtual int32_t SetVideoLostAlarmParameter(const char* guId, const char* domainId, const char* route,
                                               const VideoLostAlarmParameter* parameter) = 0;
    virtual int32_t GetResolutionInfo(const char* guId, const char* domainId, const char* route,
                                      ResolutionInfo* info) = 0;
    // The device's own result code, or -8001 / -8073.
    virtual int32_t SetResolutionInfo(const char* guId, const char* domainId, const char* route,
                                      const ResolutionInfo* info) = 0;
    virtual int32_t GetIrcutControlInfo(const char* guId, const char* domainId, const char* route,
                                        IrcutControlInfo* info) = 0;
    // The device's own result code, or -8001 / -8002 / -8075.
    virtual int32_t SetIrcutControlInfo(const char* guId, const char* domainId, const char* route,
                                        const IrcutControlInfo* info) = 0;

protected:
    virtual ~IZVideoCfg() = default;
};
