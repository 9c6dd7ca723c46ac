/*
 * Edits the device's mail settings: server, port, account, sender, three recipients and the SSL
 * switch. A binding table connects each record field with its control and serves both LoadParams
 * and ApplyPage. On apply the model hands over a record, the controls are read into it, and the
 * four mail addresses are checked before anything may be sent. A failed check shows its message
 * and refuses the record.
 */
#include "plugins/rtvideo/pages/CSMTPParamPage.h"

#include "common/StringUtil.h"
#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"
#include "pages/PageRows.h"
#include "plugins/rtvideo/pages/MailAddressCheck.h"

namespace {

constexpr int IDC_MAIL_SERVER = 2080, IDC_MAIL_PORT = 2081, IDC_MAIL_SENDER = 2082, IDC_MAIL_USER = 2083;
constexpr int IDC_MAIL_PASSWORD = 2084, IDC_MAIL_TO = 2085, IDC_MAIL_CC1 = 2086, IDC_MAIL_CC2 = 2087;
constexpr int IDC_MAIL_SSL = 2070;
constexpr int IDS_MAIL_SERVER = 2133, IDS_MAIL_PORT = 2134, IDS_MAIL_SENDER = 2135, IDS_MAIL_PASSWORD = 2136;
constexpr int IDS_MAIL_USER = 2137, IDS_MAIL_TO = 2138, IDS_MAIL_CC1 = 2139, IDS_MAIL_CC2 = 2140;
constexpr int IDS_MAIL_SSL = 2141;

// Matched by label id, so the order of these rows has no effect on the layout; CreateControls
// decides that.
const std::vector<PageLabel> kMailLabels = {
    {IDS_MAIL_SERVER, L"SMTP_addr"}, {IDS_MAIL_PORT, L"SMTP_port"},    {IDS_MAIL_SENDER, L"SMTP_mailaddr"},
    {IDS_MAIL_USER, L"SMTP_usr"},    {IDS_MAIL_PASSWORD, L"SMTP_pwd"}, {IDS_MAIL_TO, L"SMTP_rctp"},
    {IDS_MAIL_CC1, L"SMTP_rctp1"},   {IDS_MAIL_CC2, L"SMTP_rctp2"},    {IDS_MAIL_SSL, L"SMTP_SSL"},
};

// The server address is taken as written (a host name is fine).
const FieldBindings& MailBindings() {
    // Built once, on the first call. Of these fields only the port has a check of its own here;
    // the mail addresses are examined later, in ApplyPage.
    static const FieldBindings bindings{
        {WireField(kSmtpFields, "mailIp"), IDC_MAIL_SERVER, ControlKind::Edit},
        {WireField(kSmtpFields, "mailPort"), IDC_MAIL_PORT, ControlKind::Edit, FieldCheck::Port},
        {WireField(kSmtpFields, "mailAddr"), IDC_MAIL_SENDER, ControlKind::Edit},
        {WireField(kSmtpFields, "mailUsr"), IDC_MAIL_USER, ControlKind::Edit},
        {WireField(kSmtpFields, "mailPwd"), IDC_MAIL_PASSWORD, ControlKind::Edit},
        {WireField(kSmtpFields, "mailRctp1"), IDC_MAIL_TO, ControlKind::Edit},
        {WireField(kSmtpFields, "mailRctp2"), IDC_MAIL_CC1, ControlKind::Edit},
        {WireField(kSmtpFields, "mailRctp3"), IDC_MAIL_CC2, ControlKind::Edit},
        {WireField(kSmtpFields, "SSLEnable"), IDC_MAIL_SSL, ControlKind::CheckBox},
    };
    return bindings;
}

}  // namespace

// The target is copied for the base and moved into the model. This order holds because a base is
// constructed before the members; moving it in the first place would leave the model an emptied
// target.
CSMTPParamPage::CSMTPParamPage(IParamPageContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, target, parent),
      m_model(context.DeviceConfig(), std::move(target),
              {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetSMTPParameter, &IZDevCfg::SetSMTPParameter}) {
    // The 9 is the number of rows made in CreateControls, eight edits and one check box, and must
    // change with them.
    resize(420, PageRows::kMargin * 2 + PageRows::kRowHeight * 9);
}

BOOL CSMTPParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    LoadParams();
    return TRUE;
}

PageLoad CSMTPParamPage::LoadParams() { return LoadRecord(m_model, MailBindings(), L"SMTP_get"); }

BOOL CSMTPParamPage::ApplyPage() {
    // Returning false from this callback refuses the record. The controls are read into it first,
    // so the address checks see what the operator typed and not the stored values.
    const PageApply result = m_model.Apply([this](SMTPParameter& fresh) {
        const ControlsRead read = ReadControls(this, MailBindings(), &fresh);
        if (read.failedKey) {
            ShowPageMessage(L"public", AnsiToWide(read.failedKey).c_str());
            return false;
        }
        // The chain stops at the first address that fails, so the operator gets one message at a
        // time, in the order sender, recipient, first copy, second copy.
        return CheckMailAddress(fresh, "mailAddr", L"email_send_addr") &&
               CheckMailAddress(fresh, "mailRctp1", L"email_recv_addr") &&
               CheckMailAddress(fresh, "mailRctp2", L"email_cc1_addr") &&
               CheckMailAddress(fresh, "mailRctp3", L"email_cc2_addr");
    });
    return ReportApply(result, L"SMTP_set");
}

// The element must name a row of kSmtpFields, as the lookup's result is dereferenced directly. The
// address is taken from the record, not from the control.
bool CSMTPParamPage::CheckMailAddress(const SMTPParameter& record, const char* element, const wchar_t* fieldNameKey) {
    const std::string address = WideToAnsi(FieldText(&record, *WireField(kSmtpFields, element)));
    const wchar_t* fault = MailAddressFault(address, true);
    if (!fault) return true;
    // The message joins two texts, the field's name and the fault's description, so one set of
    // fault texts serves all four fields.
    Context().ShowMessageBox(parentWidget(), Text(L"realtime", fieldNameKey) + Text(L"Zerrcode", fault),
                             Text(L"public", L"p_prompt"), MB_ICONHAND);
    return false;
}

void CSMTPParamPage::CreateControls() {
    // Controls come before texts and texts before names: SetLabelTexts needs the labels to exist,
    // and the last call names each control after its label.
    PageRows rows(this);
    rows.Edit(IDS_MAIL_SERVER, IDC_MAIL_SERVER);
    rows.Edit(IDS_MAIL_PORT, IDC_MAIL_PORT, 5, true);
    rows.Edit(IDS_MAIL_SENDER, IDC_MAIL_SENDER);
    rows.Edit(IDS_MAIL_USER, IDC_MAIL_USER, 64);
    rows.PasswordEdit(IDS_MAIL_PASSWORD, IDC_MAIL_PASSWORD, 64);
    rows.Edit(IDS_MAIL_TO, IDC_MAIL_TO, 64);
    rows.Edit(IDS_MAIL_CC1, IDC_MAIL_CC1, 64);
    rows.Edit(IDS_MAIL_CC2, IDC_MAIL_CC2, 64);
    rows.Check(IDS_MAIL_SSL, IDC_MAIL_SSL);
    SetLabelTexts(kMailLabels);
    rows.NameControlsAfterLabels();
}
