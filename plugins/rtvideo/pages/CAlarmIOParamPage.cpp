/*
 * Builds the controls of the I/O alarm page and ties them to fields of the alarm record by control
 * id. The constructor hands the base class the three calls that reach the record and the text keys
 * for get and set. OnInitDialog then runs in a fixed order: create the controls, label them, fill
 * the combo, and last create the schedule editor and load.
 */
#include "plugins/rtvideo/pages/CAlarmIOParamPage.h"

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"

namespace {

// Three characters cap a typed interval at 999.
constexpr UINT kIntervalDigits = 3;

// Built on the first call and shared by later pages. The ids here must match those CreateControls
// gives out, since a control is found by its id alone.
const FieldBindings& IoBindings() {
    static const FieldBindings bindings = {
        {WireField(kIoFields, "ioEnable"), IDC_PAGE_ENABLE, ControlKind::CheckBox},
        {WireField(kIoFields, "detectInterval"), CAlarmIOParamPage::kIntervalEditId, ControlKind::Edit},
        {WireField(kIoFields, "ioType"), CAlarmIOParamPage::kTypeComboId, ControlKind::ComboByData},
    };
    return bindings;
}

}  // namespace

CAlarmIOParamPage::CAlarmIOParamPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent)
    : CSchedulePage(kTemplateId, context, channel,
                    {&IDeviceConfig::GetAlarmCfg, &IAlarmCfg::GetIoAlarmParameter, &IAlarmCfg::SetIoAlarmParameter},
                    L"IOA_get", L"IOA_set", parent) {
    resize(560, 340);
}

BOOL CAlarmIOParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    SetLabelTexts({{IDC_PAGE_ENABLE, L"IOA_enable"}, {2106, L"iotype"}, {2105, L"VLose_Interval"}});
    SetPublicLabels({{2102, L"p_second"}});
    // Copied from the labels, so this has to come after SetLabelTexts.
    GetDlgItem(this, kTypeComboId)->setAccessibleName(GetDlgItem(this, 2106)->accessibleName());
    GetDlgItem(this, kIntervalEditId)->setAccessibleName(GetDlgItem(this, 2105)->accessibleName());
    auto* type = static_cast<CZComboBox*>(GetDlgItem(this, kTypeComboId));
    // The item data 0 and 1 is what the ComboByData binding matches with ioType, so the order of
    // the items is free but their data is not.
    type->addItem(QString::fromStdWString(Text(L"realtime", L"iotype_close")), 0);
    type->addItem(QString::fromStdWString(Text(L"realtime", L"iotype_open")), 1);
    ShareComboArrows();
    // Comes last because loading fills the bound controls, which must exist and have their combo
    // items by then.
    CreateEditorAndLoad(IoBindings());
    return TRUE;
}

void CAlarmIOParamPage::CreateControls() {
    auto* enable = new CZCheckBox(this);
    SetDlgCtrlID(enable, IDC_PAGE_ENABLE);
    enable->setGeometry(20, 8, 200, 20);
    auto* typeLabel = new CZTransStatic(this);
    SetDlgCtrlID(typeLabel, 2106);
    typeLabel->setGeometry(230, 10, 90, 20);
    auto* type = new CZComboBox(this);
    SetDlgCtrlID(type, kTypeComboId);
    type->setGeometry(320, 8, 130, 22);
    auto* intervalLabel = new CZTransStatic(this);
    SetDlgCtrlID(intervalLabel, 2105);
    intervalLabel->setGeometry(20, 34, 130, 20);
    auto* interval = new CZEdit(this);
    SetDlgCtrlID(interval, kIntervalEditId);
    interval->setGeometry(150, 32, 60, 22);
    interval->SetLimitText(kIntervalDigits);
    auto* seconds = new CZTransStatic(this);
    SetDlgCtrlID(seconds, 2102);
    seconds->setGeometry(216, 34, 40, 20);
    CreateLinkage(290, 32, kAlarmKindInput);
}
