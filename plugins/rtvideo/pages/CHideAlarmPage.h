#pragma once
// The masking-alarm tab of the video parameter sheet: whether the device
// raises an alarm when one of its areas is covered, the detection interval,
// the areas over the live picture, the arming schedule and the linkage.
#include "device/config/IAlarmCfg.h"
#include "plugins/rtvideo/pages/CScheduledAreaPage.h"

class CHideAlarmPage : public CScheduledAreaPage<IAlarmCfg, HideAlarmParameter> {
public:
    static constexpr int kTemplateId = 2021;
    static constexpr int kEditorId = 35520;

    CHideAlarmPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
};
