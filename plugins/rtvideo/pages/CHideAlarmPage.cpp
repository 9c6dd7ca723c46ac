#include "plugins/rtvideo/pages/CHideAlarmPage.h"

#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"

namespace {

constexpr int kHideAlarmAreaMaxByte = 76;
constexpr int kHideAlarmEnableId = 2138;

const FieldBindings& HideAlarmBindings() {
    static const FieldBindings bindings = {
        {WireField(kHideAlarmFields, "hideEnable"), kHideAlarmEnableId, ControlKind::CheckBox},
        {WireField(kHideAlarmFields, "detectInterval"), 2080, ControlKind::Edit},
    };
    return bindings;
}

}  // namespace

CHideAlarmPage::CHideAlarmPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent)
    : CDetectAreaPage(
          kTemplateId, context, channel, kEditorId, kHideAlarmAreaMaxByte,
          {&IDeviceConfig::GetAlarmCfg, &IAlarmCfg::GetHideAlarmParameter, &IAlarmCfg::SetHideAlarmParameter},
          &HideAlarmParameter::areaCount, parent) {}

BOOL CHideAlarmPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    auto* enable = new CZCheckBox(this);
    SetDlgCtrlID(enable, kHideAlarmEnableId);
    enable->setGeometry(8, 4, 260, 20);
    auto* intervalLabel = new CZTransStatic(this);
    SetDlgCtrlID(intervalLabel, 2100);
    intervalLabel->setGeometry(8, 26, 110, 20);
    auto* interval = new CZEdit(this);
    SetDlgCtrlID(interval, 2080);
    interval->setGeometry(120, 24, 44, 22);
    interval->SetLimitText(3);
    auto* seconds = new CZTransStatic(this);
    SetDlgCtrlID(seconds, 2139);
    seconds->setGeometry(168, 26, 30, 20);
    SetLabelTexts({{kHideAlarmEnableId, L"hide_alarm_enable"}, {2100, L"VLose_Interval"}});
    seconds->SetWindowText(QString::fromStdWString(Text(L"public", L"p_second")));
    interval->setAccessibleName(intervalLabel->accessibleName());
    CreateScheduleAndLinkage(24, kAlarmKindMasking, m_schedule);
    CreateEditorAndLoad(HideAlarmBindings(), {2107, 2108, 2143, 2144});
    return TRUE;
}
