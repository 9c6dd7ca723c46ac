/*
 * Opens the parameter sheets and the alarm trigger of the panel, each as a modal run inside a
 * single call. Every method first checks the user's right and returns without opening anything
 * when it is missing. It then builds a context on the stack for the chosen target and hands it to
 * the window, which runs until the operator closes it. The context is declared before the window
 * in each method, so it is destroyed after it and stays valid for as long as the window can use
 * it.
 */
#include "plugins/rtvideo/organ/OrganSheets.h"

#include <memory>

#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "language/IZLanguage.h"
#include "platform/ui/WaitCursor.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/dialogs/CAlarmTriggerDlg.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/OrganPageContext.h"
#include "plugins/rtvideo/organ/OrganVideoSheetContext.h"
#include "plugins/rtvideo/pages/CAlarmIOParamSheet.h"
#include "plugins/rtvideo/pages/CDevParamSheet.h"
#include "plugins/rtvideo/pages/CScreenParamSheet.h"
#include "plugins/rtvideo/pages/CVideoParamSheetEx.h"

void OrganSheets::OpenVideoParams(const ZPlayChannelInfo& channel) {
    if (!m_panel.CheckRight(kRightDeviceParameters)) return;
    CWaitCursor wait;
    IZLanguage* language = m_panel.GetLanguage();
    // With no language object the title prefix and button texts are empty and the sheet still
    // opens; the device, screen and alarm sheets return early in that case.
    auto text = [language](const wchar_t* section, const wchar_t* key) {
        return language ? language->GetText(section, key) : std::wstring();
    };
    OrganVideoSheetContext context(m_panel, channel);
    const std::wstring title =
        text(L"realtime", L"gu_text") + AnsiToWide(TextFromField(channel.channelId, sizeof channel.channelId));
    CWatchedWindow<CVideoParamSheetEx> sheet(channel, context, title, &m_panel);
    sheet->SetButtonTexts(text(L"public", L"p_OK"), text(L"public", L"p_cancel"), text(L"public", L"p_use"));
    sheet->DoModal(wait);
}

void OrganSheets::OpenDeviceParams(const PageTarget& device) {
    IZLanguage* language = m_panel.GetLanguage();
    if (!m_panel.CheckRight(kRightDeviceParameters) || !language) return;
    OrganPageContext context(m_panel, device);
    // Held by pointer because the sheet is built inside the inner block but must outlive it: the
    // wait cursor ends with the block, before the modal run begins.
    std::unique_ptr<CDevParamSheet> sheet;
    {
        CWaitCursor wait;  // the capability query
        sheet =
            std::make_unique<CDevParamSheet>(language->GetText(L"realtime", L"pu_text") + AnsiToWide(device.puId),
                                             language->GetText(L"realtime", L"dev_param"), device, context, &m_panel);
    }
    sheet->DoModal();
}

void OrganSheets::OpenScreenParams(const PageTarget& channel) {
    IZLanguage* language = m_panel.GetLanguage();
    if (!m_panel.CheckRight(kRightDeviceParameters) || !language) return;
    OrganPageContext context(m_panel, channel);
    CWatchedWindow<CScreenParamSheet> sheet(language->GetText(L"realtime", L"gu_text") + AnsiToWide(channel.puId),
                                            language->GetText(L"realtime", L"screen_param"), channel, context,
                                            &m_panel);
    sheet->DoModal();
}

void OrganSheets::OpenAlarmParams(const ZPlayChannelInfo& channel) {
    IZLanguage* language = m_panel.GetLanguage();
    if (!m_panel.CheckRight(kRightDeviceParameters) || !language) return;
    const std::string guId = TextFromField(channel.channelId, sizeof channel.channelId);
    // The GU id goes into the target's puId member, as it does for the screen sheet, so the
    // context is bound to the channel's id.
    OrganPageContext context(m_panel, {guId, TextFromField(channel.domainId, sizeof channel.domainId),
                                       TextFromField(channel.domainRoute, sizeof channel.domainRoute)});
    CWaitCursor wait;
    CWatchedWindow<CAlarmIOParamSheet> sheet(language->GetText(L"realtime", L"gu_text") + AnsiToWide(guId),
                                             language->GetText(L"realtime", L"alarm_param"), channel, context, &m_panel,
                                             context.LoginLanguage() != 0);
    sheet->DoModal(wait);
}

void OrganSheets::OpenAlarmTrigger(const PageTarget& output) {
    if (!m_panel.CheckRight(kRightAlarm)) return;
    // The trigger names the output in its request; its object knows only the domain.
    OrganPageContext context(m_panel, {"", output.domainId, output.route});
    // The id left empty in the context is passed here directly, together with the domain and
    // route, so the dialog still knows which output to trigger.
    CWatchedWindow<CAlarmTriggerDlg> dialog(context, output.puId.c_str(), output.domainId.c_str(), output.route.c_str(),
                                            &m_panel);
    dialog->DoModal();
}
