/*
 * Builds a property sheet around one download settings page, which this object owns while the base
 * class receives a plain pointer to it. Command messages go first to ApplyActivePageCommand, and
 * whatever it does not take continues to the base class.
 */
#include "plugins/hisvideo/dialogs/CHisConfigSheet.h"

#include "controls/SheetMessages.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/hisvideo/dialogs/CDownloadCfgPage.h"
#include "plugins/hisvideo/view/IHisView.h"

CHisConfigSheet::CHisConfigSheet(const std::wstring& title, const std::wstring& caption, IHisView& view,
                                 const std::string& moduleFolder, QWidget* parent)
    : CZPropertySheet(title, caption, parent, FALSE, 0) {
    SetWideTabList(view.LanguageSetting() != 0);
    m_download = std::make_unique<CDownloadCfgPage>(view, moduleFolder);
    IZLanguage* language = view.Language();
    // Without a language object the tab title is empty, not the key.
    m_download->SetTitle(language ? language->GetText(L"history", L"download_cfg") : std::wstring());
    AddPage(m_download.get());
}

CHisConfigSheet::~CHisConfigSheet() {
    // The page is a child of the sheet once shown: it goes first.
    m_download.reset();
}

LRESULT CHisConfigSheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && ApplyActivePageCommand(LOWORD(wParam))) return 0;
    return CZPropertySheet::WindowProc(msg, wParam, lParam);
}
