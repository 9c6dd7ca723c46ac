#pragma once
// The process-wide lists of kol_net_api's device and stream handles.
#include "netapi/CStreamData.h"
#include "netapi/CZDevice.h"
#include "netapi/HandleList.h"

HandleList<CZDevice>& DeviceHandles();
HandleList<CStreamData>& StreamHandles();
