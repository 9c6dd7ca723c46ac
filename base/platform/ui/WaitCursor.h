#pragma once
// The wait cursor over the whole application while the object lives, or
// until Restore gives the cursor back earlier.
#include "common/ZevoExport.h"

class ZEVO_EXPORT CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    // Gives the cursor back now; the destructor then leaves it alone.
    void Restore();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_shown = true;
};

ZEVO_EXPORT bool IsWaitCursorShown();
