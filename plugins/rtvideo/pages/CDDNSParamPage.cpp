/*
 * Edits a device's dynamic DNS record through bindings between record fields and control ids.
 * OnInitDialog creates the controls and the combo items before LoadParams fills them. ApplyPage
 * lets the model supply a record, overwrites its bound fields from the controls, checks the port
 * and reports the outcome.
 */
#include "plugins/rtvideo/pages/CDDNSParamPage.h"

#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"
#include "pages/PageRows.h"
#include "platform/ui/DialogItems.h"

namespace {

constexpr int IDC_DDNS_TYPE = 2175, IDC_DDNS_PORT = 2088, IDC_DDNS_TIMES = 2084;
constexpr int IDC_DDNS_DOMAIN = 2081, IDC_DDNS_USER = 2082, IDC_DDNS_PASSWORD = 2083;
constexpr int IDS_DDNS_ENABLE = 2142, IDS_DDNS_TYPE = 2174, IDS_DDNS_PORT = 2129, IDS_DDNS_TIMES = 2178,
              IDS_DDNS_TIME_UNIT = 2179;
constexpr int IDS_DDNS_DOMAIN = 2176, IDS_DDNS_USER = 2177, IDS_DDNS_PASSWORD = 2131;

const std::vector<PageLabel> kDdnsLabels = {
    {IDS_DDNS_ENABLE, L"ddns_enable"}, {IDS_DDNS_TYPE, L"ddns_type"},          {IDS_DDNS_PORT, L"ddns_port"},
    {IDS_DDNS_TIMES, L"ddns_times"},   {IDS_DDNS_TIME_UNIT, L"ddns_timeunit"}, {IDS_DDNS_DOMAIN, L"ddns_dname"},
    {IDS_DDNS_USER, L"ddns_username"}, {IDS_DDNS_PASSWORD, L"ddns_pwd"},
};

// The port is checked only while the registration is on (in ApplyPage).
const FieldBindings& DdnsBindings() {
    static const FieldBindings bindings{
        {WireField(kDdnsFields, "open"), IDC_PAGE_ENABLE, ControlKind::CheckBox},
        {WireField(kDdnsFields, "type"), IDC_DDNS_TYPE, ControlKind::ComboByData},
        {WireField(kDdnsFields, "port"), IDC_DDNS_PORT, ControlKind::Edit},
        {WireField(kDdnsFields, "account"), IDC_DDNS_DOMAIN, ControlKind::Edit},
        {WireField(kDdnsFields, "userName"), IDC_DDNS_USER, ControlKind::Edit},
        {WireField(kDdnsFields, "password"), IDC_DDNS_PASSWORD, ControlKind::Edit},
        {WireField(kDdnsFields, "times"), IDC_DDNS_TIMES, ControlKind::Edit},
    };
    return bindings;
}

}  // namespace

// The base is initialised first, while target is still whole; m_model then takes it by move.
CDDNSParamPage::CDDNSParamPage(IParamPageContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, target, parent),
      m_model(context.DeviceConfig(), std::move(target),
              {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetDdnsConfig, &IZDevCfg::SetDdnsConfig}) {
    // Seven rows, one for each bound field; the time unit label shares the row of the update
    // interval.
    resize(420, PageRows::kMargin * 2 + PageRows::kRowHeight * 7);
    // Lists every bound control except the enable box. Ids are passed because the controls do not
    // exist yet.
    SetDependents({IDC_DDNS_TYPE, IDC_DDNS_PORT, IDC_DDNS_DOMAIN, IDC_DDNS_USER, IDC_DDNS_PASSWORD, IDC_DDNS_TIMES});
}

BOOL CDDNSParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    auto* type = dynamic_cast<CZComboBox*>(GetDlgItem(this, IDC_DDNS_TYPE));
    // The data values 0 and 1 are what the record's type field holds; the binding selects by them,
    // not by the text or position.
    type->addItem("dyndns", 0);
    type->addItem("3322", 1);
    ShareComboArrows();
    LoadParams();
    return TRUE;
}

PageLoad CDDNSParamPage::LoadParams() { return LoadRecord(m_model, DdnsBindings(), L"ddns_get"); }

BOOL CDDNSParamPage::ApplyPage() {
    const PageApply result = m_model.Apply([this](DdnsConfig& fresh) {
        ReadControls(this, DdnsBindings(), &fresh);
        // The edit takes five digits, so 70000 can be typed and has to be caught here; 0 is
        // refused too, while 1 and 65535 pass. With the registration off the port is not looked
        // at. Returning false reports a failed check to the model after the operator has seen the
        // message.
        if (fresh.open != 0 && (fresh.port < 1 || fresh.port > 65535)) {
            ShowPageMessage(L"public", L"p_port_illegal");
            return false;
        }
        return true;
    });
    return ReportApply(result, L"ddns_set");
}

void CDDNSParamPage::CreateControls() {
    PageRows rows(this);
    rows.Check(IDS_DDNS_ENABLE, IDC_PAGE_ENABLE);
    rows.Combo(IDS_DDNS_TYPE, IDC_DDNS_TYPE);
    rows.Edit(IDS_DDNS_PORT, IDC_DDNS_PORT, 5, true);
    rows.Edit(IDS_DDNS_TIMES, IDC_DDNS_TIMES, 3, true)->resize(60, PageRows::kControlHeight);
    // Adding the interval row has already moved Top() on to the next one, so one row height is
    // taken off to put the unit beside the interval edit; the 3 pixels lower it to the text.
    rows.Label(IDS_DDNS_TIME_UNIT, 250, 120)->move(250, rows.Top() - PageRows::kRowHeight + 3);
    rows.Edit(IDS_DDNS_DOMAIN, IDC_DDNS_DOMAIN, 63);
    rows.Edit(IDS_DDNS_USER, IDC_DDNS_USER, 63);
    rows.PasswordEdit(IDS_DDNS_PASSWORD, IDC_DDNS_PASSWORD, 63);
    SetLabelTexts(kDdnsLabels);
    // Runs after SetLabelTexts, since the controls take their names from the labels.
    rows.NameControlsAfterLabels();
}
