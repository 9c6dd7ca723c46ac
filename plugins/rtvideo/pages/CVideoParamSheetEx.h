#pragma once
// The tabbed sheet of one video channel's parameters. Its tabs follow the
// device's capability record (all of them without one): image and encoding,
// IR-cut, PTZ serial, video loss, recording plan, motion detection, privacy
// areas and masking alarm. OK and Apply act on the page shown; OK closes the
// sheet when that page has nothing left to send.
//
// The area editors of the motion-detection, privacy-area and masking-alarm
// pages pop up frames of their own; the sheet's moves carry them along.
#include <memory>
#include <string>
#include <vector>

#include "controls/CZCustomSheet.h"
#include "pages/PageTarget.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/models/VideoParamLists.h"

class CAreaPageBase;
class CHideAlarmPage;
class CHideAreaPage;
class CIrcutParamPage;
class CMDParamPage;
class CPTZParamPage;
class CVideoLosePage;
class CVideoParamPage;
class CVideoRecParamPage;
class IVideoSheetContext;

class CVideoParamSheetEx : public CZCustomSheet {
public:
    static constexpr int kTemplateId = 2036;

    CVideoParamSheetEx(const ZPlayChannelInfo& channel, IVideoSheetContext& context, const std::wstring& title,
                       QWidget* parent);
    ~CVideoParamSheetEx() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The tabs added, in page-id order.
    const std::vector<VideoTab>& Tabs() const { return m_tabs; }
    // The channel number the capability query asked for.
    int AbilityChannel() const { return m_abilityChannel; }

private:
    void AddTab(const VideoTabRow& row, CZCustomPage* page);
    BOOL ApplyShownPage();

    IVideoSheetContext& m_context;
    ZPlayChannelInfo m_channel;
    int m_abilityChannel = 0;
    std::vector<VideoTab> m_tabs;
    // In construction order; destroyed in reverse.
    std::unique_ptr<CVideoParamPage> m_imagePage;
    std::unique_ptr<CVideoLosePage> m_videoLossPage;
    std::unique_ptr<CVideoRecParamPage> m_recordPage;
    std::unique_ptr<CMDParamPage> m_motionPage;
    std::unique_ptr<CHideAreaPage> m_privacyPage;
    std::unique_ptr<CHideAlarmPage> m_maskingPage;
    std::unique_ptr<CPTZParamPage> m_ptzPage;
    std::unique_ptr<CIrcutParamPage> m_ircutPage;
};

// The channel's two targets: the device the sheet's object is bound to (PU id)
// and the channel the requests name (GU id).
PageTarget PageTargetOf(const ZPlayChannelInfo& channel);
PageTarget ChannelTargetOf(const ZPlayChannelInfo& channel);
