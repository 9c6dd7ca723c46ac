/*
 * Creates the eight parameter pages of one channel, asks the context for the device's capability
 * record and adds as tabs the pages that VideoSheetTabs returns for it. The sheet owns the pages
 * through its unique pointers and hands CZCustomSheet plain ones. OK and Apply arrive as
 * WM_COMMAND in WindowProc and reach the active page through ApplyShownPage.
 */
#include "plugins/rtvideo/pages/CVideoParamSheetEx.h"

#include <utility>

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/pages/CHideAlarmPage.h"
#include "plugins/rtvideo/pages/CHideAreaPage.h"
#include "plugins/rtvideo/pages/CIrcutParamPage.h"
#include "plugins/rtvideo/pages/CMDParamPage.h"
#include "plugins/rtvideo/pages/CPTZParamPage.h"
#include "plugins/rtvideo/pages/CVideoLosePage.h"
#include "plugins/rtvideo/pages/CVideoParamPage.h"
#include "plugins/rtvideo/pages/CVideoRecParamPage.h"
#include "plugins/rtvideo/pages/IVideoSheetContext.h"

namespace {

constexpr int kCommandOk = 3300;
constexpr int kCommandApply = 3302;

}  // namespace

PageTarget PageTargetOf(const ZPlayChannelInfo& channel) {
    return {TextFromField(channel.deviceId, sizeof channel.deviceId),
            TextFromField(channel.domainId, sizeof channel.domainId),
            TextFromField(channel.domainRoute, sizeof channel.domainRoute)};
}

// Differs from PageTargetOf in puId alone, which takes the channel id here; domain and route stay
// the same.
PageTarget ChannelTargetOf(const ZPlayChannelInfo& channel) {
    PageTarget target = PageTargetOf(channel);
    target.puId = TextFromField(channel.channelId, sizeof channel.channelId);
    return target;
}

CVideoParamSheetEx::CVideoParamSheetEx(const ZPlayChannelInfo& channel, IVideoSheetContext& context,
                                       const std::wstring& title, QWidget* parent)
    : CZCustomSheet(title, kTemplateId, parent, 0), m_context(context), m_channel(channel) {
    const PageTarget page = PageTargetOf(channel), gu = ChannelTargetOf(channel);
    m_imagePage = std::make_unique<CVideoParamPage>(context, page, gu);
    m_videoLossPage = std::make_unique<CVideoLosePage>(context, channel);
    m_recordPage = std::make_unique<CVideoRecParamPage>(context, channel);
    m_motionPage = std::make_unique<CMDParamPage>(context, channel);
    m_privacyPage = std::make_unique<CHideAreaPage>(context, channel);
    m_maskingPage = std::make_unique<CHideAlarmPage>(context, channel);
    m_ptzPage = std::make_unique<CPTZParamPage>(context, page, gu);
    m_ircutPage = std::make_unique<CIrcutParamPage>(context, page, gu);

    // The capability query names the device by the GU id's first 16 characters.
    const std::string guId = gu.puId;
    // Changes the sheet's own copy only; the pages above were given the caller's record, whose
    // device id is untouched.
    CopyTextToField(m_channel.deviceId, sizeof m_channel.deviceId, GetGuIdField(guId, kGuIdDeviceId).c_str());
    m_abilityChannel = ChannelNumberOf(guId);
    DeviceAbilityRecord ability{};
    // A zero result makes the loop below pass null instead of the empty record, so a failed query
    // is not mistaken for a device without capabilities.
    const bool hasAbility = m_context.GetDeviceAbility(&m_channel, m_abilityChannel, &ability) != 0;

    // The order here has no effect: tabs appear in the order of the rows from VideoSheetTabs. A
    // row whose tab is missing from this table is skipped silently, so a new tab needs an entry
    // here too.
    const std::pair<VideoTab, CZCustomPage*> pages[] = {
        {VideoTab::Image, m_imagePage.get()},         {VideoTab::Ircut, m_ircutPage.get()},
        {VideoTab::PtzSerial, m_ptzPage.get()},       {VideoTab::VideoLoss, m_videoLossPage.get()},
        {VideoTab::RecordPlan, m_recordPage.get()},   {VideoTab::Motion, m_motionPage.get()},
        {VideoTab::PrivacyArea, m_privacyPage.get()}, {VideoTab::MaskingAlarm, m_maskingPage.get()}};
    for (const VideoTabRow& row : VideoSheetTabs(hasAbility ? &ability : nullptr)) {
        for (const auto& [tab, page] : pages) {
            if (tab == row.tab) AddTab(row, page);
        }
    }
}

// Destroys the pages in reverse order of construction, while the CZCustomSheet base still exists.
CVideoParamSheetEx::~CVideoParamSheetEx() {
    m_ircutPage.reset();
    m_ptzPage.reset();
    m_maskingPage.reset();
    m_privacyPage.reset();
    m_motionPage.reset();
    m_recordPage.reset();
    m_videoLossPage.reset();
    m_imagePage.reset();
}

void CVideoParamSheetEx::AddTab(const VideoTabRow& row, CZCustomPage* page) {
    IZLanguage* language = m_context.Language();
    const std::wstring title = language ? language->GetText(L"realtime", row.key) : std::wstring();
    // The page id is the tab count before the push below, so the first tab gets 0 and m_tabs[id]
    // names the tab of that page. Pushing first would shift the ids by one.
    AddPage(static_cast<int>(m_tabs.size()), page, title);
    m_tabs.push_back(row.tab);
}

// FALSE means the page did not apply or there was no created page to ask; OK then leaves the sheet
// open, while Apply ignores the result.
BOOL CVideoParamSheetEx::ApplyShownPage() {
    CZCustomPage* page = GetActivePage();
    if (!page || !page->IsCreated()) return FALSE;
    CWaitCursor wait;
    return page->ApplyPage();
}

LRESULT CVideoParamSheetEx::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The low word of wParam holds the control id. Both commands return 0 here, so the base class
    // does not see them.
    if (msg == WM_COMMAND && LOWORD(wParam) == kCommandOk) {
        if (ApplyShownPage()) CloseSheet();
        return 0;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == kCommandApply) {
        ApplyShownPage();
        return 0;
    }
    return CZCustomSheet::WindowProc(msg, wParam, lParam);
}
