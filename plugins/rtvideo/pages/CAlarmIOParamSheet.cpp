#include "plugins/rtvideo/pages/CAlarmIOParamSheet.h"

#include "language/IZLanguage.h"
#include "platform/ui/WindowConstants.h"

CAlarmIOParamSheet::CAlarmIOParamSheet(const std::wstring& skinTitle, const std::wstring& caption,
                                       const ZPlayChannelInfo& channel, IParamPageContext& context, QWidget* parent,
                                       BOOL wideTabList)
    : CZPropertySheet(skinTitle, caption, parent, FALSE, 0), m_page(context, channel) {
    SetWideTabList(wideTabList);
    IZLanguage* language = context.Language();
    m_page.SetTitle(language ? language->GetText(L"realtime", L"alarm_IO") : std::wstring());
    AddPage(&m_page);
}

LRESULT CAlarmIOParamSheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        if (id == kOkId) {
            if (m_page.ApplyPage()) CloseSheet();
            return 0;
        }
        if (id == kApplyId) {
            m_page.ApplyPage();
            return 0;
        }
    }
    return CZPropertySheet::WindowProc(msg, wParam, lParam);
}
