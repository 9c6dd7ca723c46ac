#pragma once
// The motion-detection tab of the video parameter sheet: motion detection on
// or off, the detection interval, the sensitivity, up to the device's number
// of areas drawn over the live picture, the arming schedule and the linkage.
#include "device/config/IZVideoCfg.h"
#include "plugins/rtvideo/pages/CScheduledAreaPage.h"

class CMDParamPage : public CScheduledAreaPage<IZVideoCfg, MoveAlarmParameter> {
public:
    static constexpr int kTemplateId = 2015;
    static constexpr int kEditorId = 35020;
    static constexpr int kSensitivityId = 2109;

    CMDParamPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
};
