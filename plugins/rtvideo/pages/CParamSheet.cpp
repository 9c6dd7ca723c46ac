/*
 * Routes OK and Apply to the active page's ApplyPage and closes the sheet only when OK was pressed
 * and the page returned TRUE. It also gives the page list its accessible name once the base has
 * built the sheet.
 */
#include "plugins/rtvideo/pages/CParamSheet.h"

#include "controls/CListCtrlSheet.h"
#include "controls/CZPropertyPage.h"
#include "language/IZLanguage.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"

CParamSheet::CParamSheet(const std::wstring& title, const std::wstring& caption, QWidget* parent,
                         std::wstring pageListName)
    : CZPropertySheet(title, caption, parent), m_pageListName(std::move(pageListName)) {}

std::wstring CParamSheet::PageListName(IParamPageContext& context) {
    IZLanguage* language = context.Language();
    return language ? language->GetText(L"realtime", L"page_list") : std::wstring();
}

bool CParamSheet::OnInitDialog() {
    const bool built = CZPropertySheet::OnInitDialog();
    if (CListCtrlSheet* list = GetPageList()) list->setAccessibleName(QString::fromStdWString(m_pageListName));
    return built;
}

LRESULT CParamSheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && (LOWORD(wParam) == ID_PROPSHEET_OK || LOWORD(wParam) == ID_PROPSHEET_APPLY)) {
        // Stays FALSE when there is no active page, so OK then leaves the sheet open. Returning 0
        // below keeps both commands from the base.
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
