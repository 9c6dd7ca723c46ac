#pragma once
// The wait cursor over the whole application while the object lives.
#include "common/ZevoExport.h"

class ZEVO_EXPORT CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

ZEVO_EXPORT bool IsWaitCursorShown();
