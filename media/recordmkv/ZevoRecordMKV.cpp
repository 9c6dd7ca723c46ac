// The module's one export.
#include <new>

#include "common/ZevoExport.h"
#include "recordmkv/CZRecordMKV.h"

extern "C" ZEVO_EXPORT IZRecordMKV* ZCreateRecordMKV() { return new (std::nothrow) CZRecordMKV(); }
