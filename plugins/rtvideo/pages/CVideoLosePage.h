#pragma once
// The video-loss tab of the video parameter sheet: whether the device raises
// an alarm when the channel's video signal is lost, how often it checks, on
// which days and times, and (button 2113) what the alarm triggers.
#include "device/config/IZVideoCfg.h"
#include "plugins/rtvideo/pages/CSchedulePage.h"

class CVideoLosePage : public CSchedulePage<IZVideoCfg, VideoLostAlarmParameter> {
public:
    static constexpr int kTemplateId = 102;
    static constexpr int kIntervalComboId = 2101;

    CVideoLosePage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;

private:
    void CreateControls();
};
