// The plug-in interface version every plug-in module exports; the host asks
// for it before anything else and uses no module of another version.
#include "plugins/api/ClientTableVersion.h"
#include "common/ZevoExport.h"

ZEVO_EXTERN_C uint32_t ZClientTableVersion() { return kClientTableVersion; }
