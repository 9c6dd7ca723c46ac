// ZevoPlayer's only export.
#include <new>

#include "common/ZevoExport.h"
#include "player/CZevoPlayerDlg.h"

// Plain new would throw std::bad_alloc out of the module instead.
ZEVO_EXTERN_C IZPlayerWnd* ZCreatePlayerWnd() { return new (std::nothrow) CZevoPlayerDlg(); }
