/*
 * Creates and titles its single page before handing it to the base sheet, and keeps ownership of
 * it.
 */
#include "plugins/rtvideo/pages/CScreenParamSheet.h"

#include "language/IZLanguage.h"
#include "plugins/rtvideo/pages/CScreenParamPage.h"

CScreenParamSheet::CScreenParamSheet(const std::wstring& title, const std::wstring& caption, PageTarget channel,
                                     IDevParamContext& context, QWidget* parent)
    : CParamSheet(title, caption, parent, PageListName(context)),
      m_page(std::make_unique<CScreenParamPage>(context, std::move(channel))) {
    SetWideTabList(context.LoginLanguage() != 0);
    IZLanguage* language = context.Language();
    m_page->SetTitle(language ? language->GetText(L"realtime", L"screen_param") : std::wstring(L"screen_param"));
    AddPage(m_page.get());
}

// Defined here, where the page's type is complete, because unique_ptr needs that to delete it.
CScreenParamSheet::~CScreenParamSheet() = default;
