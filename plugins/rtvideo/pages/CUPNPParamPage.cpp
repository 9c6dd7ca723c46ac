/*
 * Edits the device's UPnP record through one table that ties record fields to control ids.
 * OnInitDialog builds the controls, fills the two lists and loads last, because a stored value can
 * be selected only in a list that already holds it. ApplyPage goes the other way: its callback
 * checks the address, reads the controls into the fresh record and lets the model go on by
 * returning true. Loading and reading share the table, so a row added there takes part in both.
 */
#include "plugins/rtvideo/pages/CUPNPParamPage.h"

#include <QLineEdit>

#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"
#include "pages/PageRows.h"
#include "platform/ui/DialogItems.h"

namespace {

constexpr int IDC_UPNP_IP = 2080, IDC_UPNP_ETH = 2149, IDC_UPNP_MODEL = 2029, IDC_UPNP_REFRESH = 2083;
constexpr int IDC_UPNP_DATA_PORT = 2081, IDC_UPNP_WEB_PORT = 2082;
constexpr int IDC_UPNP_DATA_RESULT = 2084, IDC_UPNP_WEB_RESULT = 2085;
constexpr int IDS_UPNP_IP = 2144, IDS_UPNP_ENABLE = 2142, IDS_UPNP_ETH = 2102, IDS_UPNP_MODEL = 2143,
              IDS_UPNP_REFRESH = 2150;
constexpr int IDS_UPNP_REFRESH_UNIT = 2151, IDS_UPNP_DATA_PORT = 2145, IDS_UPNP_WEB_PORT = 2146;
constexpr int IDS_UPNP_DATA_RESULT = 2147, IDS_UPNP_WEB_RESULT = 2148;

const std::vector<PageLabel> kUpnpLabels = {
    {IDS_UPNP_IP, L"UPNP_svrip"},
    {IDS_UPNP_ENABLE, L"UPNP_enable"},
    {IDS_UPNP_ETH, L"UPNP_type"},
    {IDS_UPNP_MODEL, L"UPNP_model"},
    {IDS_UPNP_REFRESH, L"UPNP_refinterval"},
    {IDS_UPNP_REFRESH_UNIT, L"UPNP_refinterval1"},
    {IDS_UPNP_DATA_PORT, L"UPNP_dataport"},
    {IDS_UPNP_WEB_PORT, L"UPNP_webport"},
    {IDS_UPNP_DATA_RESULT, L"UPNP_dportstatus"},
    {IDS_UPNP_WEB_RESULT, L"UPNP_wportstatus"},
};

// The server address is checked only while UPnP is on (in ApplyPage); the
// result edits stay disabled and carry what the device last reported.
const FieldBindings& UpnpBindings() {
    // Built on the first call and shared from then on. Only the two port rows name a FieldCheck,
    // so ApplyPage can answer a failed key with the port message without asking which row it was.
    static const FieldBindings bindings{
        {WireField(kUpnpFields, "upnpEnable"), IDC_PAGE_ENABLE, ControlKind::CheckBox},
        {WireField(kUpnpFields, "upnpEthNo"), IDC_UPNP_ETH, ControlKind::ComboByData},
        {WireField(kUpnpFields, "upnpModel"), IDC_UPNP_MODEL, ControlKind::ComboByData},
        {WireField(kUpnpFields, "upnpIp"), IDC_UPNP_IP, ControlKind::Edit},
        {WireField(kUpnpFields, "upnpDataPort"), IDC_UPNP_DATA_PORT, ControlKind::Edit, FieldCheck::Port},
        {WireField(kUpnpFields, "upnpWebPort"), IDC_UPNP_WEB_PORT, ControlKind::Edit, FieldCheck::Port},
        {WireField(kUpnpFields, "upnpDataPortResult"), IDC_UPNP_DATA_RESULT, ControlKind::Edit},
        {WireField(kUpnpFields, "upnpWebPortResult"), IDC_UPNP_WEB_RESULT, ControlKind::Edit},
        {WireField(kUpnpFields, "upnpRefreshTime"), IDC_UPNP_REFRESH, ControlKind::Edit},
    };
    return bindings;
}

}  // namespace

// The base class is initialised before m_model, so it receives the target before std::move gives
// it away. Moving it in the base call instead would leave the model without its ids.
CUPNPParamPage::CUPNPParamPage(IParamPageContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, target, parent),
      m_model(context.DeviceConfig(), std::move(target),
              {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetUPNPParameter, &IZDevCfg::SetUPNPParameter}) {
    // Nine rows, one for each Check, Combo and Edit call in CreateControls. The unit label shares
    // the last row and adds no height; a further row needs this number raised.
    resize(420, PageRows::kMargin * 2 + PageRows::kRowHeight * 9);
    // The two result edits are left out on purpose of this list: CreateControls disables them, and
    // the enable box must not bring them to life.
    SetDependents({IDC_UPNP_ETH, IDC_UPNP_MODEL, IDC_UPNP_IP, IDC_UPNP_DATA_PORT, IDC_UPNP_WEB_PORT, IDC_UPNP_REFRESH});
}

BOOL CUPNPParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    auto* eth = dynamic_cast<CZComboBox*>(GetDlgItem(this, IDC_UPNP_ETH));
    // The second argument is the item's data. The ComboByData binding goes by it, so it must stay
    // equal to the number in the record, while the text may change with the language.
    eth->addItem(QString::fromStdWString(Text(L"realtime", L"UPNP_type_eth0")), 0);
    eth->addItem(QString::fromStdWString(Text(L"realtime", L"UPNP_type_wifi")), 1);
    auto* model = dynamic_cast<CZComboBox*>(GetDlgItem(this, IDC_UPNP_MODEL));
    model->addItem(QString::fromStdWString(Text(L"realtime", L"UPNP_model_0")), 0);
    model->addItem(QString::fromStdWString(Text(L"realtime", L"UPNP_model_1")), 1);
    ShareComboArrows();
    LoadParams();
    return TRUE;
}

PageLoad CUPNPParamPage::LoadParams() { return LoadRecord(m_model, UpnpBindings(), L"UPNP_get"); }

BOOL CUPNPParamPage::ApplyPage() {
    const PageApply result = m_model.Apply([this](UPNPParameter& fresh) {
        auto* enable = dynamic_cast<CZCheckBox*>(GetDlgItem(this, IDC_PAGE_ENABLE));
        const QString address = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_UPNP_IP))->text();
        if (enable && enable->GetCheck() && !IsValidIpText(address.toStdWString())) {
            ShowPageMessage(L"public", L"p_ip_illegal");
            return false;
        }
        const ControlsRead read = ReadControls(this, UpnpBindings(), &fresh);
        // A null failedKey means the controls were read into the record. Otherwise the user is
        // told here and the false return keeps the record from being sent.
        if (!read.failedKey) return true;
        ShowPageMessage(L"public", L"p_port_illegal");
        return false;
    });
    return ReportApply(result, L"UPNP_set");
}

void CUPNPParamPage::CreateControls() {
    PageRows rows(this);
    rows.Check(IDS_UPNP_ENABLE, IDC_PAGE_ENABLE);
    rows.Combo(IDS_UPNP_ETH, IDC_UPNP_ETH);
    rows.Combo(IDS_UPNP_MODEL, IDC_UPNP_MODEL);
    rows.Edit(IDS_UPNP_IP, IDC_UPNP_IP, 127);
    rows.Edit(IDS_UPNP_DATA_PORT, IDC_UPNP_DATA_PORT, 5, true);
    rows.Edit(IDS_UPNP_WEB_PORT, IDC_UPNP_WEB_PORT, 5, true);
    rows.Edit(IDS_UPNP_DATA_RESULT, IDC_UPNP_DATA_RESULT, 0, true)->setEnabled(false);
    rows.Edit(IDS_UPNP_WEB_RESULT, IDC_UPNP_WEB_RESULT, 0, true)->setEnabled(false);
    rows.Edit(IDS_UPNP_REFRESH, IDC_UPNP_REFRESH, 3, true)->resize(60, PageRows::kControlHeight);
    // By now rows.Top() has moved past the refresh row, so one row height is taken off to set the
    // unit beside that edit.
    rows.Label(IDS_UPNP_REFRESH_UNIT, 250, 120)->move(250, rows.Top() - PageRows::kRowHeight + 3);
    SetLabelTexts(kUpnpLabels);
    // Must follow SetLabelTexts, since the controls take their names from the labels' texts.
    rows.NameControlsAfterLabels();
}
