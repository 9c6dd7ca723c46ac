#pragma once
// The process-wide manager behind Tav_Init: only a reference count. Channels
// work while it exists; Tav_Init and Tav_Uninit are called from one thread.
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"

class CPCManager : public TavUnknownImpl<ITavUnknown> {};

// The manager, or null before the first Tav_Init and after the last Tav_Uninit.
CPCManager* PCManager();
void SetPCManager(CPCManager* manager);
