#pragma once
// What the video parameter sheet, its pages and the OSD position dialog reach
// through the organisation panel beyond every page's context: the device
// capability cache, the rights check and the preview of a channel's picture.
#include <string>

#include "device/config/DeviceAbilityCache.h"
#include "pages/IParamPageContext.h"
#include "playwnd/ZPlayChannelInfo.h"

class QWidget;

class IVideoSheetContext : public IParamPageContext {
public:
    // 1 with the record (cached, or asked for now and cached), else 0.
    virtual int GetDeviceAbility(const ZPlayChannelInfo* channel, int channelNumber, DeviceAbilityRecord* out) = 0;
    // 1 when the cache holds the key (PU id followed by domain id); never asks the device.
    virtual int FindDeviceAbility(DeviceAbilityRecord* out, const std::string& key) = 0;
    // 1 when the user holds the right, else the rights message and 0.
    virtual int CheckRight(const char* right) = 0;
    // Plays the channel's live picture into the window (resolving its media
    // URL into the record first). Blocks the calling thread while it asks the CMS.
    virtual void PlayPreview(QWidget* window, ZPlayChannelInfo* channel) = 0;
    virtual void StopPreview(QWidget* window) = 0;

protected:
    ~IVideoSheetContext() = default;
};
