/*
 * Builds a command list with a send button and passes the chosen command's code to the device.
 * WindowProc turns the button's click into SendCommand, which asks for confirmation, calls the
 * device interface and shows a message only for a non-zero result. The command table supplies both
 * the list's texts and the codes stored with them, so the two cannot drift apart.
 */
#include "plugins/rtvideo/pages/COtherParamPage.h"

#include <cstdlib>
#include <string>

#include <QComboBox>
#include <QLineEdit>

#include "controls/CImgButton.h"
#include "controls/CZComboBox.h"
#include "controls/CZTransStatic.h"
#include "device/IDeviceConfig.h"
#include "device/config/IZDevCfg.h"
#include "pages/PageControls.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"

namespace {

constexpr int IDC_FRAME = 2168, IDS_COMMAND = 2169;
constexpr int IDC_HIDDEN_FRAME = 2172, IDC_HIDDEN_LABEL = 2173, IDC_HIDDEN_EDIT = 207;

struct DeviceCommand {
    const wchar_t* key;
    int code;
};
// The order here is the order in the list, while the code travels as the item's data. Reordering
// rows therefore leaves the codes sent unchanged but moves the default set by index in
// OnInitDialog.
const DeviceCommand kCommands[] = {{L"shutdown", 1}, {L"reboot", 2}, {L"restore", 3}, {L"badpixel", 4}};

}  // namespace

COtherParamPage::COtherParamPage(IParamPageContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, std::move(target), parent) {
    resize(420, 120);
}

BOOL COtherParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    auto* list = dynamic_cast<CZComboBox*>(GetDlgItem(this, kCommandListId));
    for (const DeviceCommand& command : kCommands)
        list->addItem(QString::fromStdWString(Text(L"realtime", command.key)), command.code);
    // Index 1 is the second row of the table, so the list opens on reboot (code 2) rather than
    // shutdown.
    list->setCurrentIndex(1);
    ShareComboArrows();
    // A courtesy only: the CMS refuses commands to other domains' devices itself.
    if (Context().LoginDomainId() != Target().domainId) GetDlgItem(this, kSendButtonId)->setEnabled(false);
    for (int id : {IDC_HIDDEN_FRAME, IDC_HIDDEN_LABEL, IDC_HIDDEN_EDIT}) GetDlgItem(this, id)->hide();
    return TRUE;
}

LRESULT COtherParamPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == kSendButtonId && HIWORD(wParam) == BN_CLICKED) {
        SendCommand();
        return 0;
    }
    return CParamPage::WindowProc(msg, wParam, lParam);
}

void COtherParamPage::SendCommand() {
    if (Context().ShowMessageBox(parentWidget(), Text(L"realtime", L"msg_ctrlcmd"), Text(L"public", L"p_prompt"),
                                 kConfirmFlags) == IDCANCEL)
        return;
    // Read after the confirmation, so a cancelled prompt touches neither the list nor the device.
    const int code = GetComboSelValue(qobject_cast<QComboBox*>(GetDlgItem(this, kCommandListId)), true);
    int32_t result = 0;
    {
        // The inner scope ends the wait cursor before a result message can open. The interface
        // obtained from GetDevCfg is released after the call; when there is none, the method
        // returns without sending.
        CWaitCursor wait;
        IDeviceConfig* config = Context().DeviceConfig();
        IZDevCfg* devCfg = config ? config->GetDevCfg() : nullptr;
        if (!devCfg) return;
        result = devCfg->ControlDevice(Target().puId.c_str(), code, Target().domainId.c_str(), Target().route.c_str());
        devCfg->Release();
    }
    if (result == 0) return;
    // The sign is dropped to form the text key: a result of -12 and one of 12 both look up "Z12".
    const std::wstring key = L"Z" + std::to_wstring(std::labs(static_cast<long>(result)));
    ShowPageMessage(L"Zerrcode", key.c_str());
}

// Must run before OnInitDialog looks up controls by id, since its lookups use the results
// unchecked. The widgets get the page as parent, which deletes them with itself.
void COtherParamPage::CreateControls() {
    auto* frame = new CZTransStatic(this);
    SetDlgCtrlID(frame, IDC_FRAME);
    frame->setGeometry(10, 10, 400, 60);
    auto* label = new CZTransStatic(this);
    SetDlgCtrlID(label, IDS_COMMAND);
    label->setGeometry(24, 30, 100, 16);
    auto* list = new CZComboBox(this);
    SetDlgCtrlID(list, kCommandListId);
    list->setGeometry(130, 27, 180, 22);
    auto* send = new CImgButton(12, this);
    SetDlgCtrlID(send, kSendButtonId);
    send->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
    send->move(320, 26);
    const QString ok = QString::fromStdWString(Text(L"public", L"p_OK"));
    send->setText(ok);
    send->setAccessibleName(ok);
    for (int id : {IDC_HIDDEN_FRAME, IDC_HIDDEN_LABEL}) SetDlgCtrlID(new CZTransStatic(this), id);
    SetDlgCtrlID(new QLineEdit(this), IDC_HIDDEN_EDIT);
    SetLabelTexts({{IDS_COMMAND, L"ctrl_cmd"}});
    // Comes after SetLabelTexts, which gives the label the name that is copied to the list here.
    list->setAccessibleName(label->accessibleName());
}
