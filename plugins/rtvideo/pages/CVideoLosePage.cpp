#include "plugins/rtvideo/pages/CVideoLosePage.h"

#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZTransStatic.h"
#include "controls/SkinImage.h"
#include "device/config/ConfigTables.h"
#include "plugins/rtvideo/dialogs/CAlarmLinkageDlg.h"

namespace {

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
                    L"VLose_get", L"VLose_set", parent),
      m_toolTip(this) {
    resize(560, 340);
    LoadSkinImage("realtime\\cu_page_color.jpg", m_buttonPicture);
    LoadSkinImage("realtime\\cu_sel_page_color.jpg", m_buttonSelectedPicture);
}

BOOL CVideoLosePage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    SetLabelTexts({{IDC_PAGE_ENABLE, L"VLose_enable"}, {2100, L"VLose_Interval"}});
    for (const auto& [id, key] : {std::pair{2102, L"p_second"}, std::pair{2114, L"p_alarm_linkage"}}) {
        const QString text = QString::fromStdWString(Text(L"public", key));
        static_cast<CZTransStatic*>(GetDlgItem(this, id))->SetWindowText(text);
        GetDlgItem(this, id)->setAccessibleName(text);
    }
    GetDlgItem(this, kIntervalComboId)->setAccessibleName(GetDlgItem(this, 2100)->accessibleName());
    GetDlgItem(this, kLinkageButtonId)->setAccessibleName(GetDlgItem(this, 2114)->accessibleName());
    ShareComboArrows();
    CreateEditorAndLoad(LoseBindings(), &m_toolTip);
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
    auto* linkageLabel = new CZTransStatic(this);
    SetDlgCtrlID(linkageLabel, 2114);
    linkageLabel->setGeometry(290, 34, 120, 20);
    auto* linkage = new CImgButton(12, this);
    SetDlgCtrlID(linkage, kLinkageButtonId);
    linkage->setText(QStringLiteral("..."));
    linkage->move(414, 32);
    linkage->SetSharedImages(&m_buttonPicture, &m_buttonSelectedPicture);
    QObject::connect(linkage, &QAbstractButton::clicked, this, [this] { OpenLinkage(); });
}

void CVideoLosePage::OpenLinkage() {
    // Opens even when the page's own load failed: the dialog reads and sends its own record.
    CAlarmLinkageDlg dialog(Channel(), Context(), kAlarmKindVideoLoss, this);
    dialog.DoModal();
}
