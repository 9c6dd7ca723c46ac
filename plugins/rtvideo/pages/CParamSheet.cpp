#include "plugins/rtvideo/pages/CParamSheet.h"

#include "controls/CZPropertyPage.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"

LRESULT CParamSheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && (LOWORD(wParam) == ID_PROPSHEET_OK || LOWORD(wParam) == ID_PROPSHEET_APPLY)) {
        BOOL applied = FALSE;
        {
            CWaitCursor wait;
            if (CZPropertyPage* page = GetActivePage()) applied = page->ApplyPage();
        }
        if (LOWORD(wParam) == ID_PROPSHEET_OK && applied) CloseSheet();
        return 0;
    }
    return CZPropertySheet::WindowProc(msg, wParam, lParam);
}
