/*
 * Supplies the masking-alarm record's accessors, its bindings and the control ids to the shared
 * scheduled-area page, which does the loading and editing. OnInitDialog builds from the top down
 * and leaves CreateEditorAndLoad to the end, so that the controls named in the bindings exist by
 * then.
 */
#include "plugins/rtvideo/pages/CHideAlarmPage.h"

#include <QAbstractButton>

#include <algorithm>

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
    : CScheduledAreaPage(
          kTemplateId, context, channel, kEditorId, kHideAlarmAreaMaxByte,
          {&IDeviceConfig::GetAlarmCfg, &IAlarmCfg::GetHideAlarmParameter, &IAlarmCfg::SetHideAlarmParameter},
          &HideAlarmParameter::areaCount, parent) {}

BOOL CHideAlarmPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateEnableAndInterval(kHideAlarmEnableId, 2139);
    SetLabelTexts({{kHideAlarmEnableId, L"hide_alarm_enable"}, {2100, L"VLose_Interval"}});
    // The longest of the alarm pages' labels: the box grows to its text (box, gap, text).
    auto* enable = static_cast<QAbstractButton*>(GetDlgItem(this, kHideAlarmEnableId));
    // The width never shrinks: a text 300 pixels wide needs 318, so a box of 260 grows to 318 and
    // one of 400 stays.
    enable->resize(std::max(enable->width(), 18 + enable->fontMetrics().horizontalAdvance(enable->text())),
                   enable->height());
    // The interval edit borrows the name of its label, 2100, so this has to follow SetLabelTexts.
    GetDlgItem(this, 2080)->setAccessibleName(GetDlgItem(this, 2100)->accessibleName());
    CreateScheduleAndLinkage(24, kAlarmKindMasking, Schedule());
    CreateEditorAndLoad(HideAlarmBindings(), {2107, 2108, 2143, 2144});
    return TRUE;
}
