/*
 * Shows the device's platform record in labelled rows and sends it back on apply. One binding
 * table ties record fields to control ids and serves both LoadParams and ApplyPage, while the
 * domain and PU ids are outside the record and come from the page's target. OnInitDialog has to
 * create the controls and fill the protocol list before it loads, because loading writes into
 * them. The load result and the CMS version type then decide whether the address rows stay
 * visible.
 */
#include "plugins/rtvideo/pages/CDevPlatformInfoPage.h"

#include "common/StringUtil.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "device/config/ConfigTables.h"
#include "pages/PageRows.h"
#include "platform/ui/DialogItems.h"

namespace {

constexpr int IDC_CMS_IP = 2083, IDC_CMS_PORT = 2087, IDC_MDS_IP = 2091, IDC_MDS_PORT = 2095;
constexpr int IDC_PROTOCOL = 2030, IDC_DOMAIN_ID = 2084, IDC_PU_ID = 2088;
constexpr int IDS_CMS_IP = 2137, IDS_CMS_PORT = 2138, IDS_MDS_IP = 2139, IDS_MDS_PORT = 2140;
constexpr int IDS_PROTOCOL = 2141, IDS_DOMAIN_ID = 2142, IDS_PU_ID = 2143;

const std::vector<PageLabel> kPlatformLabels = {
    {IDS_CMS_IP, L"CMS_ip"},     {IDS_CMS_PORT, L"CMS_port"},   {IDS_MDS_IP, L"MDS_ip"}, {IDS_MDS_PORT, L"MDS_port"},
    {IDS_PROTOCOL, L"data_pro"}, {IDS_DOMAIN_ID, L"pf_domain"}, {IDS_PU_ID, L"pf_puid"},
};

// Built once, on first use, and shared by load and apply, so a field is read back from the same
// control it was shown in.
const FieldBindings& PlatformBindings() {
    static const FieldBindings bindings{
        {WireField(kPlatformFields, "cmsIp"), IDC_CMS_IP, ControlKind::Edit},
        {WireField(kPlatformFields, "cmsPort"), IDC_CMS_PORT, ControlKind::Edit},
        {WireField(kPlatformFields, "mdsIp"), IDC_MDS_IP, ControlKind::Edit},
        {WireField(kPlatformFields, "mdsPort"), IDC_MDS_PORT, ControlKind::Edit},
        {WireField(kPlatformFields, "protocol"), IDC_PROTOCOL, ControlKind::ComboByData},
        // isConCms has no control: it goes back as the device reported it.
    };
    return bindings;
}

}  // namespace

// The base class gets a copy of the target and is initialised first; the model may then take the
// original by move.
CDevPlatformInfoPage::CDevPlatformInfoPage(IDevParamContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, target, parent),
      m_devContext(context),
      m_model(context.DeviceConfig(), std::move(target),
              {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetPlatformInfo, &IZDevCfg::SetPlatformInfo}) {
    resize(420, PageRows::kMargin * 2 + PageRows::kRowHeight * 7);
}

BOOL CDevPlatformInfoPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    // The item data, 0 for TCP and 1 for UDP, is what the ComboByData binding works with, so both
    // items must exist before LoadParams runs.
    auto* protocol = dynamic_cast<CZComboBox*>(GetDlgItem(this, IDC_PROTOCOL));
    protocol->addItem("TCP", 0);
    protocol->addItem("UDP", 1);
    ShareComboArrows();
    qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_DOMAIN_ID))
        ->setText(QString::fromStdWString(AnsiToWide(Target().domainId)));
    qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_PU_ID))->setText(QString::fromStdWString(AnsiToWide(Target().puId)));
    const PageLoad loaded = LoadParams();
    // A page without a device interface is reduced too; after a failed read the full set of rows
    // stays.
    if (loaded != PageLoad::Failed && m_devContext.CmsVersionType() == 1) KeepProtocolRowOnly();
    return TRUE;
}

PageLoad CDevPlatformInfoPage::LoadParams() { return LoadRecord(m_model, PlatformBindings(), nullptr); }

BOOL CDevPlatformInfoPage::ApplyPage() { return ApplyRecord(m_model, PlatformBindings(), L"set_platform"); }

void CDevPlatformInfoPage::CreateControls() {
    PageRows rows(this);
    for (const auto& [label, edit] : {std::pair{IDS_CMS_IP, IDC_CMS_IP},
                                      {IDS_CMS_PORT, IDC_CMS_PORT},
                                      {IDS_MDS_IP, IDC_MDS_IP},
                                      {IDS_MDS_PORT, IDC_MDS_PORT}})
        rows.Edit(label, edit)->setReadOnly(true);
    rows.Combo(IDS_PROTOCOL, IDC_PROTOCOL);
    rows.Edit(IDS_DOMAIN_ID, IDC_DOMAIN_ID)->setReadOnly(true);
    rows.Edit(IDS_PU_ID, IDC_PU_ID)->setReadOnly(true);
    // The label texts must be set before NameControlsAfterLabels, which names the controls from
    // them.
    SetLabelTexts(kPlatformLabels);
    rows.NameControlsAfterLabels();
}

// Label and combo box move up by the same distance, so their offset within the row is kept: with
// the CMS label at y 20 and the protocol label at 140 the shift is 120, and a combo box at 137
// lands at 17. The two id rows are neither hidden nor moved.
void CDevPlatformInfoPage::KeepProtocolRowOnly() {
    for (int id :
         {IDS_CMS_IP, IDS_CMS_PORT, IDS_MDS_IP, IDS_MDS_PORT, IDC_CMS_IP, IDC_CMS_PORT, IDC_MDS_IP, IDC_MDS_PORT})
        GetDlgItem(this, id)->hide();
    const int top = GetDlgItem(this, IDS_CMS_IP)->y();
    const int shift = GetDlgItem(this, IDS_PROTOCOL)->y() - top;
    for (int id : {IDS_PROTOCOL, IDC_PROTOCOL}) {
        QWidget* control = GetDlgItem(this, id);
        control->move(control->x(), control->y() - shift);
    }
}
