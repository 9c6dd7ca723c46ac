/*
 * Edits the device's FTP record through one binding table that LoadParams and ApplyPage share.
 * OnInitDialog creates the edits first and then loads the record into them. ApplyPage hands the
 * same bindings and the page's model to ApplyRecord, so both directions agree on which edit
 * belongs to which field.
 */
#include "plugins/rtvideo/pages/CFTPParamPage.h"

#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"
#include "pages/PageRows.h"

namespace {

constexpr int IDC_FTP_ADDRESS = 2080, IDC_FTP_PORT = 2081, IDC_FTP_USER = 2082, IDC_FTP_PASSWORD = 2083;
constexpr int IDC_FTP_PATH = 2084;
constexpr int IDS_FTP_ADDRESS = 2128, IDS_FTP_PORT = 2129, IDS_FTP_USER = 2130, IDS_FTP_PASSWORD = 2131;
constexpr int IDS_FTP_PATH = 2132;

const std::vector<PageLabel> kFtpLabels = {
    {IDS_FTP_ADDRESS, L"FTP_addr"}, {IDS_FTP_PORT, L"FTP_port"},    {IDS_FTP_PATH, L"FTP_path"},
    {IDS_FTP_USER, L"FTP_usr"},     {IDS_FTP_PASSWORD, L"FTP_pwd"},
};

// The address is taken as written (a host name is fine); texts are cut to
// their field on reading.
const FieldBindings& FtpBindings() {
    // The port is the one field with a check; the other edits are bound without one.
    static const FieldBindings bindings{
        {WireField(kFtpFields, "ftpIp"), IDC_FTP_ADDRESS, ControlKind::Edit},
        {WireField(kFtpFields, "ftpPort"), IDC_FTP_PORT, ControlKind::Edit, FieldCheck::Port},
        {WireField(kFtpFields, "ftpUsr"), IDC_FTP_USER, ControlKind::Edit},
        {WireField(kFtpFields, "ftpPwd"), IDC_FTP_PASSWORD, ControlKind::Edit},
        {WireField(kFtpFields, "ftpPath"), IDC_FTP_PATH, ControlKind::Edit},
    };
    return bindings;
}

}  // namespace

// The target is copied for the base class and moved into the model, which needs it to read and
// write this device's record.
CFTPParamPage::CFTPParamPage(IParamPageContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, target, parent),
      m_model(context.DeviceConfig(), std::move(target),
              {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetFTPParameter, &IZDevCfg::SetFTPParameter}) {
    resize(420, PageRows::kMargin * 2 + PageRows::kRowHeight * 5);
}

BOOL CFTPParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    LoadParams();
    return TRUE;
}

// Unlike a load with a null message key, this one names a text, FTP_get, for a failed read.
PageLoad CFTPParamPage::LoadParams() { return LoadRecord(m_model, FtpBindings(), L"FTP_get"); }

BOOL CFTPParamPage::ApplyPage() { return ApplyRecord(m_model, FtpBindings(), L"FTP_set"); }

// Rows appear in the order of these calls, so the path stands between port and user although its
// ids come last. The labels get their texts before the edits are named after them.
void CFTPParamPage::CreateControls() {
    PageRows rows(this);
    rows.Edit(IDS_FTP_ADDRESS, IDC_FTP_ADDRESS);
    rows.Edit(IDS_FTP_PORT, IDC_FTP_PORT, 5, true);
    rows.Edit(IDS_FTP_PATH, IDC_FTP_PATH);
    rows.Edit(IDS_FTP_USER, IDC_FTP_USER);
    rows.PasswordEdit(IDS_FTP_PASSWORD, IDC_FTP_PASSWORD, 0);
    SetLabelTexts(kFtpLabels);
    rows.NameControlsAfterLabels();
}
