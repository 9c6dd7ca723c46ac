// The export of ZevoP2PManageEx.
#include "p2pmanage/CZP2PManage.h"
#include "p2pmanage/IZP2PManage.h"

ZEVO_EXTERN_C IZP2PManage* ZCreateP2PManage() { return CZP2PManage::Acquire(); }
