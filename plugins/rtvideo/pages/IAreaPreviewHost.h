#pragma once
// What the detection-area pages ask of the panel that built their sheet,
// beside the page context: the live picture of the channel in the area
// editor, and the device's cached capability record. A context that is not
// also an IAreaPreviewHost gives no preview and the default area limit.
#include "playwnd/ZPlayChannelInfo.h"

class QWidget;

class IAreaPreviewHost {
public:
    // Checks the live-view right (with its own message) and starts the
    // channel's picture in the window; false when nothing plays.
    virtual bool PlayPreview(QWidget* window, ZPlayChannelInfo& channel) = 0;
    // Stops what plays in the window; nothing when nothing does.
    virtual void StopPreview(QWidget* window) = 0;
    // The byte at `offset` of the device's cached capability record, -1 without one.
    virtual int AbilityByte(const ZPlayChannelInfo& channel, int offset) = 0;

protected:
    ~IAreaPreviewHost() = default;
};
