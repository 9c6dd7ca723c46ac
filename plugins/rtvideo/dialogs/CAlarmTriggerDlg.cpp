/*
 * Asks for a time and a remark and sends them to the device as one command. OK leads from
 * WindowProc to SendTrigger, which has BuildTriggerRecord check and pack the two texts before the
 * device is contacted. SendTrigger closes the dialog itself on success and shows a message on each
 * other outcome. The target ids are fixed at construction, while the device object is fetched from
 * the page context at each attempt.
 */
#include "plugins/rtvideo/dialogs/CAlarmTriggerDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/StringUtil.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "device/IDeviceConfig.h"
#include "device/config/IAlarmCfg.h"
#include "language/IZLanguage.h"
#include "pages/FieldBinding.h"
#include "pages/IParamPageContext.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"

namespace {

// Two characters at most, so the longest time that can be typed is 99 seconds.
constexpr UINT kTimeDigits = 2;
constexpr UINT kRemarkBytes = 255;

}  // namespace

// Checks the time first, so a text such as "0" is turned down before the record is touched.
bool BuildTriggerRecord(const std::wstring& timeText, const std::wstring& remark, AlarmLinkIOParam& record) {
    const int32_t seconds = LeadingNumber(timeText);
    if (seconds <= 0) return false;
    // Clears the whole record, so fields not set below go out as zero and no old remark bytes
    // follow a shorter one.
    std::memset(&record, 0, sizeof record);
    record.timeLen = seconds;
    std::wstring kept = remark;
    // Backslashes are removed while the text is still wide: `a\b` becomes "ab". In some multi-byte
    // code pages the second byte of a character can equal a backslash, so removing them after the
    // conversion could break such characters.
    kept.erase(std::remove(kept.begin(), kept.end(), L'\\'), kept.end());
    // The field's size limits the copy, since a character may take more than one byte and the
    // edit's limit alone would not guarantee a fit.
    CopyTextToField(record.data, sizeof record.data, WideToAnsi(kept).c_str());
    return true;
}

// The ids are kept as strings of the dialog's own, so the caller's buffers need not outlive the
// constructor.
CAlarmTriggerDlg::CAlarmTriggerDlg(IParamPageContext& context, const char* guId, const char* domainId,
                                   const char* route, QWidget* parent)
    : CZPublicDlg(kTemplateId, parent),
      m_context(context),
      m_guId(TextOrEmpty(guId)),
      m_domainId(TextOrEmpty(domainId)),
      m_route(TextOrEmpty(route)) {
    SetButtonTexts(QString::fromStdWString(Text(L"public", L"p_OK")),
                   QString::fromStdWString(Text(L"public", L"p_cancel")));
}

// An empty result also tells SendTrigger that there is no text for an error code.
std::wstring CAlarmTriggerDlg::Text(const wchar_t* section, const wchar_t* key) {
    IZLanguage* language = m_context.Language();
    return language ? language->GetText(section, key) : std::wstring();
}

void CAlarmTriggerDlg::Message(const std::wstring& text, UINT flags) {
    m_context.ShowMessageBox(this, text, Text(L"public", L"p_prompt"), flags);
}

bool CAlarmTriggerDlg::OnInitDialog() {
    SetClientSize(380, 230);
    CZPublicDlg::OnInitDialog();
    SetCaptionText(QString::fromStdWString(Text(L"realtime", L"trigger_io")));
    const QRect client = GetClientArea();
    const int left = client.left() + 16;
    const int top = client.top() + 14;
    // The texts come from different language sections, so each entry names its section as well as
    // its key.
    const struct {
        int id;
        const wchar_t* section;
        const wchar_t* key;
        QRect place;
    } labels[] = {{2178, L"realtime", L"output_time", QRect(left, top + 3, 120, 20)},
                  {2226, L"public", L"p_second", QRect(left + 180, top + 3, 40, 20)},
                  {2227, L"alarm", L"deal_desc", QRect(left, top + 36, 200, 20)}};
    for (const auto& label : labels) {
        // Made while the dialog is being shown: each control is placed and shown itself.
        auto* text = new CZTransStatic(this);
        CreateControl(text, this, label.place, label.id);
        text->SetWindowText(QString::fromStdWString(Text(label.section, label.key)));
    }
    auto* time = new CZEdit(this);
    CreateControl(time, this, QRect(left + 124, top, 50, 22), kTimeEditId);
    time->SetLimitText(kTimeDigits);
    time->setText(QStringLiteral("5"));
    // Named after their labels' texts (a label's own accessible name stays empty).
    time->setAccessibleName(QString::fromStdWString(Text(L"realtime", L"output_time")));
    auto* remark = new CZEdit(this);
    // The width leaves 16 pixels free on both sides, matching the left margin.
    CreateControl(remark, this, QRect(left, top + 60, client.width() - 32, 70), kRemarkEditId);
    remark->SetLimitText(kRemarkBytes);
    remark->m_refuseChars = 1;
    remark->setAccessibleName(QString::fromStdWString(Text(L"alarm", L"deal_desc")));
    // OK and Cancel side by side, 30 pixels apart around the middle.
    const int middle = client.left() + client.width() / 2;
    // With a client area 380 wide starting at 0 and a button 80 wide, the middle is 190: OK spans
    // 95 to 175 and Cancel starts at 205. Cancel also takes OK's height and row, so the two stay
    // aligned.
    OkButton().move(middle - 15 - OkButton().width(), OkButton().y());
    CancelButton().setGeometry(middle + 15, OkButton().y(), OkButton().width(), OkButton().height());
    return true;
}

// Each path that returns FALSE leaves the dialog open with the typed texts, so the user can
// correct them or try again.
BOOL CAlarmTriggerDlg::SendTrigger() {
    AlarmLinkIOParam record;
    std::memset(&record, 0, sizeof record);
    const auto text = [this](int id) { return static_cast<CZEdit*>(GetDlgItem(this, id))->text().toStdWString(); };
    if (!BuildTriggerRecord(text(kTimeEditId), text(kRemarkEditId), record)) {
        Message(Text(L"realtime", L"output_time_1"), MB_ICONASTERISK);
        return FALSE;
    }
    CWaitCursor wait;
    IDeviceConfig* config = m_context.DeviceConfig();
    // The alarm interface is a reference taken for this call and has to be released; the device
    // object belongs to the context and is left alone.
    IAlarmCfg* alarm = config ? config->GetAlarmCfg() : nullptr;
    if (!alarm) {
        // Nothing could be sent: say so rather than close as if it had been.
        Message(Text(L"realtime", L"msg_trigger_io"), MB_ICONHAND);
        return FALSE;
    }
    const int32_t result = alarm->AlarmLinkIO(m_guId.c_str(), m_domainId.c_str(), m_route.c_str(), &record);
    // Released straight after the call, ahead of the branches, so success and refusal both give
    // the reference back.
    alarm->Release();
    if (result == 0) {
        EndDialog(IDOK);
        return TRUE;
    }
    // Error texts are keyed by the code without its sign: a result of -12 looks up "Z12". A code
    // with no text falls back to the general failure message.
    const std::wstring code = L"Z" + std::to_wstring(std::abs(result));
    std::wstring message = Text(L"Zerrcode", code.c_str());
    if (message.empty()) message = Text(L"realtime", L"msg_trigger_io");
    Message(message, MB_ICONHAND);
    return FALSE;
}

LRESULT CAlarmTriggerDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        if (id == IDC_PUBLIC_OK) {
            // The return value is not needed here, because SendTrigger has already closed the
            // dialog or shown its message.
            SendTrigger();
            return 0;
        }
        if (id == IDC_PUBLIC_CANCEL) {
            OnCancel();
            return 0;
        }
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}
