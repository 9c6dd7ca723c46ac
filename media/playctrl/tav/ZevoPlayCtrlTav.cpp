// The module's one export.
#include "common/ZevoExport.h"
#include "playctrl/tav/CTavPlayCtrl.h"

extern "C" ZEVO_EXPORT IZevoPlayCtrl* ZCreateDecPlay() { return new CTavPlayCtrl(); }
