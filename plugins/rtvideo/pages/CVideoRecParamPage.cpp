/*
 * Sets up the controls of the recording page and ties them to three fields of the record through a
 * binding table. The base CSchedulePage receives the getter and setter of the record and does the
 * loading through CreateEditorAndLoad, which needs the controls to exist already.
 */
#include "plugins/rtvideo/pages/CVideoRecParamPage.h"

#include <QRegularExpressionValidator>

#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"

namespace {

// Four digits let the user type at most 9999 seconds.
constexpr UINT kRecordTimeDigits = 4;

// Built on the first call and shared by every page after that. Each row pairs a field, looked up
// by name in kRecordFields, with a control id and kind, so an id changed here must also change in
// CreateControls.
const FieldBindings& RecordBindings() {
    static const FieldBindings bindings = {
        {WireField(kRecordFields, "autoCover"), IDC_PAGE_ENABLE, ControlKind::CheckBox},
        {WireField(kRecordFields, "preRecord"), CVideoRecParamPage::kRecordTimeEditId, ControlKind::Edit},
        {WireField(kRecordFields, "allDayEnable"), CVideoRecParamPage::kAllDayBoxId, ControlKind::CheckBox},
    };
    return bindings;
}

}  // namespace

CVideoRecParamPage::CVideoRecParamPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent)
    : CSchedulePage(kTemplateId, context, channel,
                    {&IDeviceConfig::GetVideoCfg, &IZVideoCfg::GetRecordParameter, &IZVideoCfg::SetRecordParameter},
                    L"VRec_get", L"VRec_set", parent) {
    resize(560, 340);
}

// The order matters: labels and bindings find their controls by id, so CreateControls runs before
// them, and the edit copies its accessible name from label 2103 after SetLabelTexts has run.
BOOL CVideoRecParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    SetLabelTexts({{IDC_PAGE_ENABLE, L"rec_cover"}, {2103, L"rec_time"}, {kAllDayBoxId, L"dayrec_enable"}});
    SetPublicLabels({{2104, L"p_second"}});
    GetDlgItem(this, kRecordTimeEditId)->setAccessibleName(GetDlgItem(this, 2103)->accessibleName());
    CreateEditorAndLoad(RecordBindings());
    return TRUE;
}

void CVideoRecParamPage::CreateControls() {
    auto* cover = new CZCheckBox(this);
    SetDlgCtrlID(cover, IDC_PAGE_ENABLE);
    cover->setGeometry(20, 8, 260, 20);
    auto* timeLabel = new CZTransStatic(this);
    SetDlgCtrlID(timeLabel, 2103);
    timeLabel->setGeometry(20, 34, 130, 20);
    auto* recordTime = new CZEdit(this);
    SetDlgCtrlID(recordTime, kRecordTimeEditId);
    recordTime->setGeometry(150, 32, 70, 22);
    recordTime->SetLimitText(kRecordTimeDigits);
    // The pattern also accepts an empty edit, so the user can clear the field while typing.
    recordTime->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), recordTime));
    auto* seconds = new CZTransStatic(this);
    SetDlgCtrlID(seconds, 2104);
    seconds->setGeometry(226, 34, 40, 20);
    auto* allDay = new CZCheckBox(this);
    SetDlgCtrlID(allDay, kAllDayBoxId);
    allDay->hide();  // carries the device's value only
}
