/*
 * Supplies what is particular to the video-loss tab, namely the enable box, the interval list and
 * the pair of record calls, and leaves the schedule and the loading to its base. OnInitDialog has
 * a fixed order: the controls must exist before they get their texts, and the load comes last
 * because it fills them through the bindings.
 */
#include "plugins/rtvideo/pages/CVideoLosePage.h"

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"

namespace {

// The interval is bound by text, so these strings are values as well as captions: a stored 15 is
// matched with the entry 15, and a unit added here would break the match.
const wchar_t* const kIntervals[] = {L"3", L"5", L"10", L"15", L"20", L"30", L"35", L"40", L"50", L"60"};

const FieldBindings& LoseBindings() {
    static const FieldBindings bindings = {
        {WireField(kVideoLostFields, "lostEnable"), IDC_PAGE_ENABLE, ControlKind::CheckBox},
        {WireField(kVideoLostFields, "detectInterval"), CVideoLosePage::kIntervalComboId, ControlKind::ComboByText},
    };
    return bindings;
}

}  // namespace

CVideoLosePage::CVideoLosePage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent)
    : CSchedulePage(kTemplateId, context, channel,
                    {&IDeviceConfig::GetVideoCfg, &IZVideoCfg::GetVideoLostAlarmParameter,
                     &IZVideoCfg::SetVideoLostAlarmParameter},
                    L"VLose_get", L"VLose_set", parent) {
    resize(560, 340);
}

BOOL CVideoLosePage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    SetLabelTexts({{IDC_PAGE_ENABLE, L"VLose_enable"}, {2100, L"VLose_Interval"}});
    SetPublicLabels({{2102, L"p_second"}});
    // The list borrows its name from the label, so this has to follow SetLabelTexts.
    GetDlgItem(this, kIntervalComboId)->setAccessibleName(GetDlgItem(this, 2100)->accessibleName());
    ShareComboArrows();
    CreateEditorAndLoad(LoseBindings());
    return TRUE;
}

void CVideoLosePage::CreateControls() {
    auto* enable = new CZCheckBox(this);
    SetDlgCtrlID(enable, IDC_PAGE_ENABLE);
    enable->setGeometry(20, 8, 260, 20);
    auto* intervalLabel = new CZTransStatic(this);
    SetDlgCtrlID(intervalLabel, 2100);
    intervalLabel->setGeometry(20, 34, 130, 20);
    auto* interval = new CZComboBox(this);
    SetDlgCtrlID(interval, kIntervalComboId);
    interval->setGeometry(150, 32, 70, 22);
    for (const wchar_t* item : kIntervals) interval->addItem(QString::fromWCharArray(item));
    auto* seconds = new CZTransStatic(this);
    SetDlgCtrlID(seconds, 2102);
    seconds->setGeometry(226, 34, 40, 20);
    CreateLinkage(290, 32, kAlarmKindVideoLoss);
}
