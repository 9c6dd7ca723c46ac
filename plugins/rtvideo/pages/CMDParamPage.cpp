/*
 * Adds a sensitivity choice to the controls of the scheduled-area base page and ties the motion
 * alarm record to them. The constructor tells the base which getter and setter move the record,
 * MotionBindings pairs its fields with control ids, and OnInitDialog creates the controls first
 * and loads last, since loading needs them in place.
 */
#include "plugins/rtvideo/pages/CMDParamPage.h"

#include "controls/CZComboBox.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"

namespace {

constexpr int kMotionAreaMaxByte = 78;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const FieldBindings& MotionBindings() {
    static const FieldBindings bindings = {
        {WireField(kMotionFields, "moveEnable"), IDC_PAGE_ENABLE, ControlKind::CheckBox},
        {WireField(kMotionFields, "detectInterval"), 2080, ControlKind::Edit},
        {WireField(kMotionFields, "sensitiveLevel"), CMDParamPage::kSensitivityId, ControlKind::ComboByData},
    };
    return bindings;
}

}  // namespace

CMDParamPage::CMDParamPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent)
    : CScheduledAreaPage(
          kTemplateId, context, channel, kEditorId, kMotionAreaMaxByte,
          {&IDeviceConfig::GetVideoCfg, &IZVideoCfg::GetMoveAlarmParameter, &IZVideoCfg::SetMoveAlarmParameter},
          &MoveAlarmParameter::areaCount, parent) {}

BOOL CMDParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateEnableAndInterval(IDC_PAGE_ENABLE, 2110);
    auto* levelLabel = new CZTransStatic(this);
    SetDlgCtrlID(levelLabel, 2108);
    levelLabel->setGeometry(210, 6, 80, 20);
    auto* level = new CZComboBox(this);
    SetDlgCtrlID(level, kSensitivityId);
    level->setGeometry(290, 4, 110, 22);
    // The item data runs from 0 for the highest level to 4 for the lowest, and the binding works
    // on that data, so reordering the keys would change what is sent.
    int data = 0;
    for (const wchar_t* key : {L"p_highest", L"p_high", L"p_middle", L"p_low", L"p_lowest"})
        level->addItem(QString::fromStdWString(Text(L"public", key)), data++);
    SetLabelTexts({{IDC_PAGE_ENABLE, L"enable_MD"}, {2100, L"VLose_Interval"}, {2108, L"level_MD"}});
    // Accessible names are copied from the labels, so this has to follow SetLabelTexts.
    GetDlgItem(this, 2080)->setAccessibleName(GetDlgItem(this, 2100)->accessibleName());
    level->setAccessibleName(levelLabel->accessibleName());
    ShareComboArrows();
    CreateScheduleAndLinkage(27, kAlarmKindMotion, Schedule());  // below the sensitivity box
    CreateEditorAndLoad(MotionBindings(), {2107, 2115, 2143, 2144});
    return TRUE;
}
