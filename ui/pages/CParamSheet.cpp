/*
 * Offers command messages to the active page before the base sheet handles them, and gives the
 * page list the accessible name handed to the constructor.
 */
#include "pages/CParamSheet.h"

#include "controls/CListCtrlSheet.h"
#include "language/IZLanguage.h"
#include "pages/IParamPageContext.h"
#include "platform/ui/WindowMessages.h"

CParamSheet::CParamSheet(const std::wstring& title, const std::wstring& caption, QWidget* parent,
                         std::wstring pageListName)
    : CZPropertySheet(title, caption, parent), m_pageListName(std::move(pageListName)) {}

std::wstring CParamSheet::PageListName(IZLanguage* language) {
    return language ? language->GetText(L"realtime", L"page_list") : std::wstring();
}

std::wstring CParamSheet::PageListName(IParamPageContext& context) { return PageListName(context.Language()); }

bool CParamSheet::OnInitDialog() {
    const bool built = CZPropertySheet::OnInitDialog();
    // The list is fetched only after the base has initialised the sheet; when there is none, the
    // name is not used and the base's result still stands.
    if (CListCtrlSheet* list = GetPageList()) list->setAccessibleName(QString::fromStdWString(m_pageListName));
    return built;
}

LRESULT CParamSheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && ApplyActivePageCommand(LOWORD(wParam))) return 0;
    return CZPropertySheet::WindowProc(msg, wParam, lParam);
}
