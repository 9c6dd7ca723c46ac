#pragma once
// Reaching the process-wide P2P manager of ZevoP2PManageEx, loaded by absolute
// path beside this library when it is installed.
#include "common/ZevoExport.h"

class IZP2PManage;

// The manager with one more reference, or null while ZevoP2PManageEx is not installed.
ZEVO_EXPORT IZP2PManage* CreateP2PManager();
