#pragma once
// The I/O alarm page: whether an alarm input's alarm is on, its contact type
// (closed or open), the detection interval, the weekly arming schedule and,
// through the linkage button, what the device does when the alarm fires.
#include "device/config/IAlarmCfg.h"
#include "plugins/rtvideo/pages/CSchedulePage.h"

class CAlarmIOParamPage : public CSchedulePage<IAlarmCfg, IoAlarmParameter> {
public:
    static constexpr int kTemplateId = 2014;
    static constexpr int kTypeComboId = 2160;
    static constexpr int kIntervalEditId = 2080;

    CAlarmIOParamPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;

private:
    void CreateControls();
};
