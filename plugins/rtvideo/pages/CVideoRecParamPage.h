#pragma once
// The recording-plan tab of the video parameter sheet: the device's own
// recording of the channel: overwrite when the disk is full, the recording
// time in seconds, and the weekly recording schedule. The device's all-day
// switch is kept in a hidden check box and sent back as it came.
#include "device/config/IZVideoCfg.h"
#include "plugins/rtvideo/pages/CSchedulePage.h"

class CVideoRecParamPage : public CSchedulePage<IZVideoCfg, RecordParameter> {
public:
    static constexpr int kTemplateId = 107;
    static constexpr int kRecordTimeEditId = 2080;
    static constexpr int kAllDayBoxId = 2071;

    CVideoRecParamPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;

private:
    void CreateControls();
};
