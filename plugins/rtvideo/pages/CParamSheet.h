#pragma once
// The OK and Apply of the parameter sheets: both apply the page shown (under
// the wait cursor); OK then closes the sheet when the page has nothing left to
// send, Apply keeps it open. Cancel closes without applying (the base).
#include "controls/CZPropertySheet.h"

class CParamSheet : public CZPropertySheet {
public:
    using CZPropertySheet::CZPropertySheet;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
