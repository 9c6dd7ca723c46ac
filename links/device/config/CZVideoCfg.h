/*
 * Declares the video settings of a channel: encoding, display, OSD, recording, motion, hidden
 * areas, video loss, resolution and IR-cut. The range calls are answered from constants, while the
 * others send one request through the owner that CConfigBase refers to and wait for its answer. No
 * settings are cached between calls, so a Get asks the device each time. Results travel through
 * the caller's record, and the return value tells whether it was filled.
 */
#pragma once
// The video-parameter sub-object of the device-configuration object.
#include "device/config/ConfigBase.h"
#include "device/config/IZVideoCfg.h"

// Enough for the base's reference member; the implementation includes the full type to reach its
// parser and SendRequest.
class CDeviceConfig;

class CZVideoCfg : public CConfigBase<CDeviceConfig, IZVideoCfg> {
public:
    using CConfigBase::CConfigBase;

    int32_t GetEncodeRange(EncodeParameter* lowest, EncodeParameter* highest) override;
    int32_t GetDisplayRange(DisplayParameter* lowest, DisplayParameter* highest) override;
    // Fills only the flags, colours and positions, so the other members of the caller's records
    // need their own initial values.
    int32_t GetOSDRange(OSDParameter* lowest, OSDParameter* highest) override;
    int32_t GetEncodeParameter(const char* guId, const char* domainId, const char* route,
                               EncodeParameter* parameter) override;
    int32_t SetEncodeParameter(const char* guId, const char* domainId, const char* route,
                               const EncodeParameter* parameter) override;
    // Non-zero isDefault fetches the default display settings instead of the current ones.
    int32_t GetDisplayParameter(const char* guId, const char* domainId, const char* route, DisplayParameter* parameter,
                                int isDefault) override;
    int32_t SetDisplayParameter(const char* guId, const char* domainId, const char* route,
                                const DisplayParameter* parameter) override;
    int32_t GetOSDParameter(const char* guId, const char* domainId, const char* route,
                            OSDParameter* parameter) override;
    int32_t SetOSDParameter(const char* guId, const char* domainId, const char* route,
                            const OSDParameter* parameter) override;
    int32_t GetRecordParameter(const char* guId, const char* domainId, const char* route,
                               RecordParameter* parameter) override;
    int32_t SetRecordParameter(const char* guId, const char* domainId, const char* route,
                               const RecordParameter* parameter) override;
    int32_t GetMoveAlarmParameter(const char* guId, const char* domainId, const char* route,
                                  MoveAlarmParameter* parameter) override;
    int32_t SetMoveAlarmParameter(const char* guId, const char* domainId, const char* route,
                                  const MoveAlarmParameter* parameter) override;
    int32_t GetHideParameter(const char* guId, const char* domainId, const char* route,
                             HideParameter* parameter) override;
    // Works on a copy with the count limited, so the caller's hideNum is not changed even when
    // fewer areas are sent.
    int32_t SetHideParameter(const char* guId, const char* domainId, const char* route,
                             const HideParameter* parameter) override;
    int32_t GetVideoLostAlarmParameter(const char* guId, const char* domainId, const char* route,
                                       VideoLostAlarmParameter* parameter) override;
    int32_t SetVideoLostAlarmParameter(const char* guId, const char* domainId, const char* route,
                                       const VideoLostAlarmParameter* parameter) override;
    int32_t GetResolutionInfo(const char* guId, const char* domainId, const char* route, ResolutionInfo* info) override;
    // May return the device's own non-zero resultCode as well as a ZDEV code; SetIrcutControlInfo
    // does the same.
    int32_t SetResolutionInfo(const char* guId, const char* domainId, const char* route,
                              const ResolutionInfo* info) override;
    // *info is written only after the result code and the content have both been accepted.
    int32_t GetIrcutControlInfo(const char* guId, const char* domainId, const char* route,
                                IrcutControlInfo* info) override;
    int32_t SetIrcutControlInfo(const char* guId, const char* domainId, const char* route,
                                const IrcutControlInfo* info) override;
};
