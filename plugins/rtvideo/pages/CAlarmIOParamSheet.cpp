/*
 * Wraps a single I/O alarm page in a parameter sheet; the page is a member, so the sheet owns it
 * and passes its address to AddPage.
 */
#include "plugins/rtvideo/pages/CAlarmIOParamSheet.h"

#include "language/IZLanguage.h"

CAlarmIOParamSheet::CAlarmIOParamSheet(const std::wstring& skinTitle, const std::wstring& caption,
                                       const ZPlayChannelInfo& channel, IParamPageContext& context, QWidget* parent,
                                       BOOL wideTabList)
    : CParamSheet(skinTitle, caption, parent, PageListName(context)), m_page(context, channel) {
    SetWideTabList(wideTabList);
    IZLanguage* language = context.Language();
    // Without a language object the title is empty.
    m_page.SetTitle(language ? language->GetText(L"realtime", L"alarm_IO") : std::wstring());
    AddPage(&m_page);
}
