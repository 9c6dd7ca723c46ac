// The plug-in's only export.
#include <new>

#include "common/ZevoExport.h"
#include "plugins/emap/CZEMapTable.h"

ZEVO_EXTERN_C IZClientTable* ZCreateClientTable() { return new (std::nothrow) CZEMapTable(); }
