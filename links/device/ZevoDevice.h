#pragma once
// Exports of ZevoDevice.
#include "common/ZevoExport.h"
#include "device/IDeviceConfig.h"
#include "device/IVideoStream.h"

// A new device-configuration object (reference count 1), or null.
ZEVO_EXTERN_C IDeviceConfig* CreateDevConfig();
// A new blocking network stream that passes frames through unchanged, or null.
ZEVO_EXTERN_C IVideoStream* CreateRTPStream();
// Starts the stream library for the non-blocking streams, once per process:
// 0, or the stream library's failure code (a later call tries again).
ZEVO_EXTERN_C int32_t ZSreamNonBlockInit();
// Stops the stream library when ZSreamNonBlockInit started it.
ZEVO_EXTERN_C void ZStreamNonBlockUninit();
// A new non-blocking network stream that converts vendor frames, or null.
ZEVO_EXTERN_C IVideoStream* ZCreateStreamNonBlock();
