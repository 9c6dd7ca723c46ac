/*
 * Edits a device's network settings through two records that load and apply separately: the
 * network record with its entries per type, DNS servers and ports, and the PPPoE record. The PPPoE
 * interface value picks the type in the list, and that type picks the entry shown. m_shownType
 * remembers the entry on screen, and ReadParams writes the address controls back into that entry
 * alone. The radio handlers keep each pair exclusive and switch the edits that depend on it. On
 * apply both records are read together, but the PPPoE record follows only once the network record
 * was sent or found unchanged.
 */
#include "plugins/rtvideo/pages/CNetworkParamPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZRadioButton.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"
#include "pages/PageRows.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/pages/DevParamPageSet.h"

namespace {

// Where a radio button's text begins: after its 13-pixel circle and a gap.
constexpr int kRadioTextLeft = 15;

constexpr int IDC_IP = 2080, IDC_NETMASK = 2081, IDC_GATEWAY = 2082, IDC_MAC = 2085;
constexpr int IDC_MAIN_DNS = 2083, IDC_BACKUP_DNS = 2084;
constexpr int IDC_CMD_PORT = 2092, IDC_DATA_PORT = 2088, IDC_WEB_PORT = 2089;
constexpr int IDC_PPPOE_IP = 2093, IDC_PPPOE_ACCOUNT = 2090, IDC_PPPOE_PASSWORD = 2091;
constexpr int IDS_TYPE = 2134, IDS_IP = 2122, IDS_NETMASK = 2123, IDS_GATEWAY = 2124, IDS_MAC = 2139;
constexpr int IDS_MAIN_DNS = 2127, IDS_BACKUP_DNS = 2128, IDS_CMD_PORT = 2137, IDS_DATA_PORT = 2130;
constexpr int IDS_WEB_PORT = 2146, IDS_PPPOE = 2136, IDS_PPPOE_IP = 2138, IDS_ACCOUNT = 2132, IDS_PASSWORD = 2133;

const std::vector<PageLabel> kNetworkLabels = {
    {IDS_TYPE, L"Network_type"},
    {CNetworkParamPage::kAutoAddressId, L"Network_autoip"},
    {CNetworkParamPage::kManualAddressId, L"Network_handip"},
    {IDS_IP, L"Network_ip"},
    {IDS_NETMASK, L"Network_netmask"},
    {IDS_GATEWAY, L"Network_gateway"},
    {IDS_MAC, L"network_mac"},
    {CNetworkParamPage::kAutoDnsId, L"Network_autodns"},
    {CNetworkParamPage::kManualDnsId, L"Network_handdns"},
    {IDS_MAIN_DNS, L"Network_majordns"},
    {IDS_BACKUP_DNS, L"Network_minordns"},
    {IDS_CMD_PORT, L"cmd_port"},
    {IDS_DATA_PORT, L"Network_svrport"},
    {IDS_WEB_PORT, L"Network_webport"},
    {IDS_PPPOE, L"PPPOE_enable"},
    {IDS_PPPOE_IP, L"pppoe_ip"},
    {IDS_ACCOUNT, L"PPPOE_account"},
    {IDS_PASSWORD, L"PPPOE_pwd"},
};

// The shown entry; its addresses are checked only with a manual address.
FieldBindings EntryBindings(bool checked) {
    // Filling passes false, so the device's own texts are shown whatever they hold; ReadParams
    // passes true. The list is built anew on each call because the check differs, unlike the
    // static lists below.
    const FieldCheck check = checked ? FieldCheck::IpText : FieldCheck::None;
    return {{WireField(kNetworkEntryFields, "ip"), IDC_IP, ControlKind::Edit, check},
            {WireField(kNetworkEntryFields, "netmask"), IDC_NETMASK, ControlKind::Edit, check},
            {WireField(kNetworkEntryFields, "gateway"), IDC_GATEWAY, ControlKind::Edit, check},
            {WireField(kNetworkEntryFields, "mac"), IDC_MAC, ControlKind::Edit}};
}

const FieldBindings& DnsBindings() {
    // These carry no check: ReadParams tests the texts itself so that an empty server can pass.
    static const FieldBindings bindings{{WireField(kDnsFields, "mainDns"), IDC_MAIN_DNS, ControlKind::Edit},
                                        {WireField(kDnsFields, "backupDns"), IDC_BACKUP_DNS, ControlKind::Edit}};
    return bindings;
}

// In the order they are checked.
const FieldBindings& PortBindings() {
    static const FieldBindings bindings{
        {WireField(kDnsFields, "cmdPort"), IDC_CMD_PORT, ControlKind::Edit, FieldCheck::Port},
        {WireField(kDnsFields, "dataPort"), IDC_DATA_PORT, ControlKind::Edit, FieldCheck::Port},
        {WireField(kDnsFields, "webPort"), IDC_WEB_PORT, ControlKind::Edit, FieldCheck::Port}};
    return bindings;
}

const FieldBindings& PppoeBindings() {
    static const FieldBindings bindings{
        {WireField(kPppoeFields, "pppoeEnable"), IDC_PAGE_ENABLE, ControlKind::CheckBox},
        {WireField(kPppoeFields, "pppoeIp"), IDC_PPPOE_IP, ControlKind::Edit},
        {WireField(kPppoeFields, "pppoeAccount"), IDC_PPPOE_ACCOUNT, ControlKind::Edit},
        {WireField(kPppoeFields, "pppoePasswd"), IDC_PPPOE_PASSWORD, ControlKind::Edit}};
    return bindings;
}

std::wstring EditText(QWidget* page, int id) {
    return qobject_cast<QLineEdit*>(GetDlgItem(page, id))->text().toStdWString();
}

}  // namespace

// The target is copied for the base and the network model and moved into the PPPoE model. Members
// are initialised in the order of their declaration, so m_pppoe has to stay declared after
// m_network.
CNetworkParamPage::CNetworkParamPage(IDevParamContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, target, parent),
      m_devContext(context),
      m_network(context.DeviceConfig(), target,
                {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetNetworkInfo, &IZDevCfg::SetNetworkInfo}),
      m_pppoe(context.DeviceConfig(), std::move(target),
              {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetPPPOEInfo, &IZDevCfg::SetPPPOEInfo}) {
    resize(440, PageRows::kMargin * 2 + PageRows::kRowHeight * 18);
    SetDependents({IDC_PPPOE_ACCOUNT, IDC_PPPOE_PASSWORD});
}

BOOL CNetworkParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    // The order matters: the type list and the loading find the controls by id, and LoadParams can
    // select a type only once the list holds it.
    CreateControls();
    FillTypeList();
    ShareComboArrows();
    LoadParams();
    return TRUE;
}

void CNetworkParamPage::CreateControls() {
    PageRows rows(this);
    rows.Combo(IDS_TYPE, kTypeListId);
    auto radioRow = [&](int first, int second) {
        auto* one = new CZRadioButton(this);
        auto* two = new CZRadioButton(this);
        SetDlgCtrlID(one, first);
        SetDlgCtrlID(two, second);
        SetGroupStart(one, true);
        for (CZRadioButton* radio : {one, two}) radio->SetBkColor(Palette::kWindowFace);  // drawn on the page's ground
        one->setGeometry(16, rows.Top(), 214, PageRows::kControlHeight);
        two->setGeometry(234, rows.Top(), 200, PageRows::kControlHeight);
        rows.NextRow();
    };
    radioRow(kAutoAddressId, kManualAddressId);
    SetGroupStart(rows.Edit(IDS_IP, IDC_IP, 127), true);
    rows.Edit(IDS_NETMASK, IDC_NETMASK, 127);
    rows.Edit(IDS_GATEWAY, IDC_GATEWAY, 127);
    rows.Edit(IDS_MAC, IDC_MAC, 127)->setReadOnly(true);
    radioRow(kAutoDnsId, kManualDnsId);
    SetGroupStart(rows.Edit(IDS_MAIN_DNS, IDC_MAIN_DNS, 127), true);
    rows.Edit(IDS_BACKUP_DNS, IDC_BACKUP_DNS, 127);
    rows.Edit(IDS_CMD_PORT, IDC_CMD_PORT, 5, true);
    rows.Edit(IDS_DATA_PORT, IDC_DATA_PORT, 5, true);
    rows.Edit(IDS_WEB_PORT, IDC_WEB_PORT, 5, true);
    rows.Check(IDS_PPPOE, IDC_PAGE_ENABLE);
    rows.Edit(IDS_PPPOE_IP, IDC_PPPOE_IP, 127)->setReadOnly(true);
    rows.Edit(IDS_ACCOUNT, IDC_PPPOE_ACCOUNT, 63);
    rows.PasswordEdit(IDS_PASSWORD, IDC_PPPOE_PASSWORD, 63);
    // Texts go first: SizeRadioRow measures them, and the controls take their names from the
    // labels.
    SetLabelTexts(kNetworkLabels);
    SizeRadioRow(kAutoAddressId, kManualAddressId);
    SizeRadioRow(kAutoDnsId, kManualDnsId);
    rows.NameControlsAfterLabels();
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(this, kTypeListId));
    // Qt emits activated only for a choice made by the user, not for a selection set by code, so
    // loading the page does not set m_typeChosen.
    QObject::connect(list, qOverload<int>(&QComboBox::activated), this, [this] {
        m_typeChosen = true;
        OnTypeSelected();
    });
}

void CNetworkParamPage::SizeRadioRow(int first, int second) {
    // Each radio as wide as its circle and text need; the second starts
    // after the first's text.
    auto needed = [](const QWidget* radio) {
        return kRadioTextLeft + radio->fontMetrics().horizontalAdvance(radio->property("text").toString()) + 2;
    };
    QWidget* one = GetDlgItem(this, first);
    QWidget* two = GetDlgItem(this, second);
    one->resize(std::max(one->width(), needed(one)), one->height());
    // With the first radio at x 16 and 214 wide, the second can stay at 234. If the first needs
    // 240 pixels it ends at 256, and the second moves to 260; it never moves left or gets
    // narrower.
    two->setGeometry(std::max(two->x(), one->x() + one->width() + 4), two->y(), std::max(two->width(), needed(two)),
                     two->height());
}

void CNetworkParamPage::FillTypeList() {
    const bool decoder = IsDecoderPuId(Target().puId);
    DeviceAbilityRecord ability{};
    // A decoder is not asked for its abilities. For it, and when the query fails, NetworkTypes
    // gets a null pointer and has to choose without them.
    const bool hasAbility = !decoder && m_devContext.GetDeviceAbility(Target(), &ability);
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(this, kTypeListId));
    for (int type : NetworkTypes(decoder, hasAbility ? &ability : nullptr)) {
        const std::wstring key = L"Network_type_" + std::to_wstring(type);
        list->addItem(QString::fromStdWString(Text(L"realtime", key.c_str())), type);
    }
}

void CNetworkParamPage::LoadParams() {
    // Loaded before the network record, because pppoeInterface sets the list selection that
    // OnTypeSelected reads at the end. If this load does not succeed, the list keeps the selection
    // it has.
    const PageLoad pppoe = m_pppoe.Load();
    if (pppoe == PageLoad::Failed) ShowPageMessage(L"realtime", L"PPPOE_get");
    if (pppoe == PageLoad::Loaded) {
        FillControls(this, PppoeBindings(), &m_pppoe.Stored());
        EnableDependents(m_pppoe.Stored().pppoeEnable != 0);
        SetComboSelValue(qobject_cast<QComboBox*>(GetDlgItem(this, kTypeListId)), m_pppoe.Stored().pppoeInterface,
                         true);
    } else {
        // Nothing read, nothing to send: the dial-up's controls stay off.
        for (int id : {IDC_PAGE_ENABLE, IDC_PPPOE_ACCOUNT, IDC_PPPOE_PASSWORD}) GetDlgItem(this, id)->setEnabled(false);
    }
    const PageLoad network = m_network.Load();
    if (network == PageLoad::Failed) {
        SetChecked(kManualAddressId, true);
        OnManualAddress();
        SetChecked(kManualDnsId, true);
        OnManualDns();
        ShowPageMessage(L"realtime", L"Network_get");
    } else if (network == PageLoad::Loaded) {
        const NetworkInfo& stored = m_network.Stored();
        // Entry 0 is shown first as a fallback, since OnTypeSelected fills in nothing when the
        // chosen type is above 2.
        FillControls(this, EntryBindings(false), &stored.entries[0]);
        FillControls(this, DnsBindings(), &stored);
        FillControls(this, PortBindings(), &stored);
        SetChecked(stored.autoDnsEnable ? kAutoDnsId : kManualDnsId, true);
        if (stored.autoDnsEnable)
            OnAutoDns();
        else
            OnManualDns();
        OnTypeSelected();
    }
}

void CNetworkParamPage::OnTypeSelected() {
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(this, kTypeListId));
    const int value = GetComboSelValue(list, true);
    // Choosing the type already shown keeps what was typed. Another type from 0 to 2 is shown from
    // the stored record, so unsaved edits to the previous entry are dropped.
    if (value == m_shownType) return;
    // A negative value counts as type 0. A type 3 is remembered but shows no entry: the edits keep
    // their last texts, and ReadParams skips the entry because 3 is outside 0 to 2.
    m_shownType = value < 0 ? 0 : value;
    if (m_shownType > 2) return;
    ShowNetworkEntry(m_shownType);
    SetComboSelValue(list, m_shownType, true);
}

// The type has to be 0 to 2, as OnTypeSelected ensures. Each radio is checked before its handler
// runs, because an address handler clears the other radio of the pair but does not check its own.
void CNetworkParamPage::ShowNetworkEntry(int type) {
    const NetworkEntry& entry = m_network.Stored().entries[type];
    if (entry.dhcpEnable) {
        SetChecked(kAutoAddressId, true);
        OnAutoAddress();
    } else {
        SetChecked(kManualAddressId, true);
        OnManualAddress(false);  // an untouched OK keeps the device's DNS mode
    }
    FillControls(this, EntryBindings(false), &entry);
}

void CNetworkParamPage::OnAutoAddress() {
    SetChecked(kManualAddressId, false);
    GetDlgItem(this, kAutoDnsId)->setEnabled(true);
    for (int id : {IDC_IP, IDC_NETMASK, IDC_GATEWAY}) GetDlgItem(this, id)->setEnabled(false);
}

// With forceManualDns false only the address side changes. Otherwise manual DNS is checked, its
// edits open, and the automatic choice stays locked until OnAutoAddress runs.
void CNetworkParamPage::OnManualAddress(bool forceManualDns) {
    SetChecked(kAutoAddressId, false);
    for (int id : {IDC_IP, IDC_NETMASK, IDC_GATEWAY}) GetDlgItem(this, id)->setEnabled(true);
    if (!forceManualDns) return;
    // A manual address needs manual DNS servers.
    SetChecked(kAutoDnsId, false);
    SetChecked(kManualDnsId, true);
    GetDlgItem(this, kAutoDnsId)->setEnabled(false);
    for (int id : {IDC_MAIN_DNS, IDC_BACKUP_DNS}) GetDlgItem(this, id)->setEnabled(true);
}

void CNetworkParamPage::OnAutoDns() {
    SetChecked(kManualDnsId, false);
    for (int id : {IDC_MAIN_DNS, IDC_BACKUP_DNS}) GetDlgItem(this, id)->setEnabled(false);
}

void CNetworkParamPage::OnManualDns() {
    SetChecked(kAutoDnsId, false);
    for (int id : {IDC_MAIN_DNS, IDC_BACKUP_DNS}) GetDlgItem(this, id)->setEnabled(true);
}

bool CNetworkParamPage::IsChecked(int id) {
    auto* radio = dynamic_cast<CZRadioButton*>(GetDlgItem(this, id));
    return radio && radio->GetCheck();
}

void CNetworkParamPage::SetChecked(int id, bool checked) {
    if (auto* radio = dynamic_cast<CZRadioButton*>(GetDlgItem(this, id))) radio->SetCheck(checked ? 1 : 0);
}

LRESULT CNetworkParamPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kAutoAddressId:
            OnAutoAddress();
            return 0;
        case kManualAddressId:
            OnManualAddress();
            return 0;
        case kAutoDnsId:
            OnAutoDns();
            return 0;
        case kManualDnsId:
            OnManualDns();
            return 0;
        default:
            break;
        }
    }
    return CParamPage::WindowProc(msg, wParam, lParam);
}

// Copies the controls into both records and returns false at the first illegal value, after
// showing its message. The records may be partly changed by then, so the caller has to drop them.
bool CNetworkParamPage::ReadParams(NetworkInfo& network, PPPOEInfo& pppoe) {
    ReadControls(this, PppoeBindings(), &pppoe);
    // Without a choice by the user pppoeInterface keeps its loaded value, whatever the list shows.
    if (m_typeChosen)
        pppoe.pppoeInterface = GetComboSelValue(qobject_cast<QComboBox*>(GetDlgItem(this, kTypeListId)), true);

    // Anything but a checked automatic radio counts as manual. An automatic address leaves the
    // entry's address texts as the record holds them and changes only dhcpEnable.
    const bool manualAddress = !IsChecked(kAutoAddressId);
    if (m_shownType >= 0 && m_shownType <= 2) {
        NetworkEntry& entry = network.entries[m_shownType];
        if (manualAddress) {
            const ControlsRead read = ReadControls(this, EntryBindings(true), &entry);
            if (read.failedKey) {
                ShowPageMessage(L"public", L"p_ip_illegal");
                return false;
            }
        }
        entry.dhcpEnable = manualAddress ? 0 : 1;
    }

    const bool manualDns = !IsChecked(kAutoDnsId);
    if (manualDns) {
        // Both servers are tested before either is written. With automatic DNS the edits are
        // neither tested nor read, and the record keeps its servers.
        for (int id : {IDC_MAIN_DNS, IDC_BACKUP_DNS}) {
            const std::wstring text = EditText(this, id);
            if (!text.empty() && !IsValidIpText(text)) {
                ShowPageMessage(L"public", L"p_ip_illegal");
                return false;
            }
        }
        ReadControls(this, DnsBindings(), &network);
    }
    network.autoDnsEnable = manualDns ? 0 : 1;

    // The ports are checked in every address and DNS mode, and failedKey is set when one of them
    // is refused.
    if (ReadControls(this, PortBindings(), &network).failedKey) {
        ShowPageMessage(L"public", L"p_port_illegal");
        return false;
    }
    return true;
}

BOOL CNetworkParamPage::ApplyPage() {
    PPPOEInfo pppoe = m_pppoe.Stored();
    // ReadParams runs inside the network model's Apply and fills the local pppoe copy on the way,
    // so this call has to come before the PPPoE apply below.
    const PageApply network = m_network.Apply([&](NetworkInfo& fresh) { return ReadParams(fresh, pppoe); });
    if (network != PageApply::Sent && network != PageApply::Unchanged) return ReportApply(network, L"Network_set");
    if (!m_pppoe.IsLoaded()) return TRUE;  // its controls were off: nothing of it was edited
    // The controls were already read above, so the edit replaces the fresh record as a whole;
    // fields without a control come from the record loaded earlier.
    return ReportApply(m_pppoe.Apply([&](PPPOEInfo& fresh) {
        fresh = pppoe;
        return true;
    }),
                       L"PPPOE_set");
}
