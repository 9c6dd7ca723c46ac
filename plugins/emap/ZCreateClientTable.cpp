// The plug-in's table maker; its other export, the interface version, comes from the kit.
#include <new>

#include "common/ZevoExport.h"
#include "plugins/emap/CZEMapTable.h"

ZEVO_EXTERN_C IZClientTable* ZCreateClientTable() { return new (std::nothrow) CZEMapTable(); }
