/*
 * Builds a parameter sheet around a single download page that the sheet itself owns, titled from
 * the view's language object, and destroys that page before the base sheet.
 */
#include "plugins/hisvideo/pages/CHisConfigSheet.h"

#include "language/IZLanguage.h"
#include "plugins/hisvideo/dialogs/IHisView.h"
#include "plugins/hisvideo/pages/CDownloadCfgPage.h"

CHisConfigSheet::CHisConfigSheet(const std::wstring& title, const std::wstring& caption, IHisView& view,
                                 const std::string& moduleFolder, QWidget* parent)
    : CParamSheet(title, caption, parent, PageListName(view.Language())) {
    SetWideTabList(view.LanguageSetting() != 0);
    m_download = std::make_unique<CDownloadCfgPage>(view, moduleFolder);
    IZLanguage* language = view.Language();
    // Without a language object the title is an empty text.
    m_download->SetTitle(language ? language->GetText(L"history", L"download_cfg") : std::wstring());
    AddPage(m_download.get());
}

CHisConfigSheet::~CHisConfigSheet() {
    // The page is a child of the sheet once shown: it goes first.
    m_download.reset();
}
