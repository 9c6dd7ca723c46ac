/*
 * Builds the handling dialog from one alarm and the view it was opened with, and sends the
 * operator's note on OK. The constructor stores its inputs and sets the button texts; OnInitDialog
 * creates the controls, where m_opened.forHandling decides between an editable note and a
 * read-only record with the OK button hidden. WindowProc turns the OK command into OnDeal, which
 * fetches the note by its control id, sends it and closes the dialog only on success. A blank note
 * or a refused request leaves the dialog open and is told through m_message.
 */
#include "plugins/alarmevent/dialogs/CDealAlarmDlg.h"

#include <QPointer>

#include "common/LocalTime.h"
#include "common/StringUtil.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZNoteEdit.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "language/IZLanguage.h"
#include "language/TextTemplate.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "plugins/alarmevent/models/AlarmNote.h"
#include "plugins/alarmevent/models/AlarmRowText.h"

namespace {

std::wstring NowText() { return AnsiToWide(DateTimeText(LocalNow())); }

// The record's texts sit in fixed-size char arrays, so the caller passes the array's size along
// with the pointer.
QString RecordField(const char* field, size_t size) {
    return QString::fromStdWString(AnsiToWide(TextFromField(field, size)));
}

}  // namespace

// The alarm and the view are copied, but `config` stays a bare pointer that OnDeal uses later, so
// it must outlive the dialog. The body can call Text because the initializer list has already set
// m_language.
CDealAlarmDlg::CDealAlarmDlg(IDeviceConfig* config, const AlarmRecord& alarm, const HandlingView& opened,
                             const std::string& user, AlarmMessageSink message, QWidget* parent)
    : CZPublicDlg(kTemplateId, parent),
      m_config(config),
      m_alarm(alarm),
      m_opened(opened),
      m_user(user),
      m_message(std::move(message)),
      m_language(ZevoCreateLanguage()) {
    SetButtonTexts(QString::fromStdWString(Text("alarm", "deal_ok")),
                   QString::fromStdWString(Text("alarm", "deal_cancel")));
}

// Gives an empty text without a language object; OnDeal also takes an empty text as the sign to
// use its general message.
std::wstring CDealAlarmDlg::Text(const char* section, const char* key) const {
    return m_language ? Utf8ToWide(m_language->GetTextA(section, key)) : std::wstring();
}

bool CDealAlarmDlg::OnInitDialog() {
    // The size is set before GetClientArea is read for the layout. The widest row, the note, ends
    // 12 + 95 + 355 = 462 pixels from the client area's left edge, within the 470.
    SetClientSize(470, 250);
    CZPublicDlg::OnInitDialog();
    const std::wstring guId = AnsiToWide(TextFromField(m_alarm.guId, sizeof m_alarm.guId));
    SetCaptionText(
        QString::fromStdWString(FillTemplate(std::wstring(L"%s:%s"), {Text("alarm", "deal_title"), guId}, {})));
    const bool forHandling = m_opened.forHandling;
    const QRect client = GetClientArea();
    const int left = client.left() + 12;
    const int top = client.top() + 12;
    const struct {
        int id;
        const char* key;
        QRect place;
    } labels[] = {
        {2021, "deal_guname", QRect(left, top + 3, 90, 20)},
        {2022, "alarmtype", QRect(left + 225, top + 3, 80, 20)},
        {2023, forHandling ? "cur_user" : "deal_user", QRect(left, top + 37, 90, 20)},
        {2024, forHandling ? "cur_time" : "deal_time", QRect(left + 225, top + 37, 80, 20)},
        {2025, "deal_desc", QRect(left, top + 71, 90, 20)},
    };
    for (const auto& label : labels) {
        auto* text = new CZTransStatic(this);
        CreateControl(text, this, label.place, label.id);
        text->SetWindowText(QString::fromStdWString(Text("alarm", label.key)));
    }
    // These fields are read-only in both modes; the note is the only input the operator can ever
    // change.
    const auto edit = [this](int id, const QRect& place, const char* nameKey, const QString& value) {
        auto* field = new CZEdit(this);
        CreateControl(field, this, place, id);
        field->setText(value);
        field->setReadOnly(true);
        field->setAccessibleName(QString::fromStdWString(Text("alarm", nameKey)));
        return field;
    };
    edit(kChannelEditId, QRect(left + 95, top, 120, 24), "deal_guname",
         RecordField(m_alarm.guName, sizeof m_alarm.guName));
    // For an untreated alarm the user and time are for display: HandlingRecord puts just the alarm
    // id and the note into what is sent. The time is read once here and does not run on while the
    // dialog is open.
    const QString user = forHandling ? QString::fromStdString(m_user)
                                     : RecordField(m_opened.record.operatorName, sizeof m_opened.record.operatorName);
    const QString time = forHandling ? QString::fromStdWString(NowText())
                                     : RecordField(m_opened.record.dealTime, sizeof m_opened.record.dealTime);
    edit(kUserEditId, QRect(left + 95, top + 34, 120, 24), forHandling ? "cur_user" : "deal_user", user);
    edit(kTimeEditId, QRect(left + 310, top + 34, 140, 24), forHandling ? "cur_time" : "deal_time", time);

    auto* types = new CZComboBox(this);
    CreateControl(types, this, QRect(left + 310, top, 140, 24), kTypeListId);
    // The items' order must match the index AlarmTypeItem returns for the alarm's type. The box is
    // disabled below, so it only shows the type.
    for (const char* key : {"md", "lost", "hide", "io"}) types->addItem(QString::fromStdWString(Text("alarm", key)));
    types->setCurrentIndex(AlarmTypeItem(m_alarm.alarmType));
    types->setEnabled(false);
    types->setAccessibleName(QString::fromStdWString(Text("alarm", "alarmtype")));

    // Several lines, limited in bytes as the handling record keeps them.
    auto* note = new CZNoteEdit(this);
    CreateControl(note, this, QRect(left + 95, top + 68, 355, 90), kNoteEditId);
    // The same limit as NoteForHandling's cut, so what the operator sees accepted and what is sent
    // stay in step.
    note->SetLimitBytes(kAlarmNoteBytes);
    // OpenHandling leaves the record zeroed for an untreated alarm and after a failed state query,
    // so the note then starts empty.
    note->setPlainText(RecordField(m_opened.record.description, sizeof m_opened.record.description));
    note->setReadOnly(!forHandling);
    note->setAccessibleName(QString::fromStdWString(Text("alarm", "deal_desc")));
    OkButton().setAccessibleName(QString::fromStdWString(Text("alarm", "deal_ok")));
    CancelButton().setAccessibleName(QString::fromStdWString(Text("alarm", "deal_cancel")));
    OkButton().setVisible(forHandling);
    return true;
}

bool CDealAlarmDlg::OnDeal() {
    auto* note = static_cast<CZNoteEdit*>(GetDlgItem(this, kNoteEditId));
    // A missing note control counts as an empty note and is refused like a blank one.
    std::optional<std::string> text = NoteForHandling(note ? note->toPlainText().toStdWString() : std::wstring());
    if (!text) {
        if (m_message) m_message(Text("alarm", "msg_desc"), MB_ICONASTERISK);
        return false;
    }
    int rc = 0;
    // The dialog can be destroyed while SendHandling waits. QPointer turns null then, and the
    // check after the call keeps the code below from touching members of a deleted object.
    const QPointer<CDealAlarmDlg> self(this);
    {
        // The inner block ends the wait cursor before the dialog closes or a message is shown.
        CWaitCursor wait;
        rc = SendHandling(m_config, m_alarm, *text);
    }
    if (!self) return false;  // closed with its list during the wait
    if (rc == 0) {
        // Set before EndDialog, so whoever continues once the dialog closes already finds
        // Handled() true.
        m_handled = true;
        EndDialog(IDOK);
        return true;
    }
    // A code with its own text is told by that text, -5 under the key "Z5" for instance; without
    // one the general msg_setdeal is used.
    std::wstring message = Text("Zerrcode", HandlingErrorKey(rc).c_str());
    if (message.empty()) message = Text("alarm", "msg_setdeal");
    if (m_message) m_message(message, MB_ICONHAND);
    return false;
}

// The low 16 bits of wParam hold the control id. OK and Cancel are answered here and do not reach
// the base class. OnDeal's result is not needed, and nothing of the dialog is touched after it,
// since the dialog may be gone by then.
LRESULT CDealAlarmDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        if (id == IDC_PUBLIC_OK) {
            OnDeal();
            return 0;
        }
        if (id == IDC_PUBLIC_CANCEL) {
            OnCancel();
            return 0;
        }
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}
