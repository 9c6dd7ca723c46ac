// The exports of ZevoDevice.
#include "device/ZevoDevice.h"

#include "device/CDeviceConfig.h"
#include "device/CRTPStreamNonBlock.h"
#include "device/CVideoStream.h"
#include "device/KolStreamUsers.h"
#include "platform/Clock.h"

ZEVO_EXTERN_C IDeviceConfig* CreateDevConfig() { return new CDeviceConfig(SystemClock()); }

ZEVO_EXTERN_C IVideoStream* CreateRTPStream() { return new CVideoStream(); }

// May find the library already running for a blocking stream; then it only records the use.
ZEVO_EXTERN_C int32_t ZSreamNonBlockInit() { return KolStreamStartForNonBlocking(); }

// Shutdown waits for the last blocking session, and without an earlier successful init this does
// nothing.
ZEVO_EXTERN_C void ZStreamNonBlockUninit() { KolStreamStopForNonBlocking(); }

ZEVO_EXTERN_C IVideoStream* ZCreateStreamNonBlock() { return new CRTPStreamNonBlock(); }
