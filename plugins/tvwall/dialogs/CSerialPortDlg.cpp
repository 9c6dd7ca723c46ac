/*
 * Builds the serial settings window and turns its five combo selections into an open call on the
 * keyboard object it is given. OnInitDialog creates and fills the controls, then shows the stored
 * configuration or, if a port is running, what that port was opened with. After that the button
 * leads: OnOpenClose reads the combos, opens or closes the keyboard and lets ShowOpenState update
 * the controls. The settings are stored only after a successful open, while the auto-open box
 * hands over its flag at each click. CWallKeyboard calls ShowOpenState too, when a port error
 * closes the port.
 */
#include "plugins/tvwall/dialogs/CSerialPortDlg.h"

#include <QLineEdit>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "language/TextTemplate.h"
#include "platform/ui/DialogItems.h"
#include "plugins/tvwall/dialogs/CWallKeyboard.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/SerialPortPath.h"

namespace {

// The list order matters: SelectValue falls back to the first entry, so a stored rate that is not
// listed, such as 7200, shows as 110.
constexpr int kBaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                              19200, 38400, 56000, 57600, 115200, 128000, 256000};
// Lines the failure text has room for: a long path and its reason.
constexpr int kFailureLines = 4;

// Yields a text key of the "TVWall" section; a fault with no case of its own still gets a message
// through the default.
const char* FaultKey(CommFault fault) {
    switch (fault) {
    case CommFault::Missing:
        return "com_fault_missing";
    case CommFault::Denied:
        return "com_fault_denied";
    case CommFault::NotSerial:
        return "com_fault_not_serial";
    case CommFault::InUse:
        return "com_fault_in_use";
    case CommFault::Settings:
        return "com_fault_settings";
    default:
        return "com_fault_other";
    }
}

// A path may break after each "/" (a zero-width space) when it is longer than the line.
std::string BreakablePath(const std::string& path) {
    std::string text;
    // The result is for display only: "/dev/ttyUSB0" gains an invisible character after each of
    // its two slashes and would no longer name the device.
    for (char c : path) {
        text += c;
        if (c == '/') text += "\u200B";
    }
    return text;
}

}  // namespace

CSerialPortDlg::CSerialPortDlg(CWallKeyboard& keyboard, QWidget* parent)
    : CZCustomDlg(kTemplateId, parent), m_keyboard(keyboard) {
    // Closing destroys the window, so a pointer kept elsewhere must notice that, as the QPointer
    // in CWallKeyboard does.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
}

std::wstring CSerialPortDlg::Text(const char* section, const char* key) const {
    return Utf8ToWide(m_keyboard.View().Text(section, key));
}

// Gives null for an id outside the five and for a combo not made yet. The methods below use the
// result directly, so they need the rows that OnInitDialog builds.
CZComboBox* CSerialPortDlg::Combo(int id) const {
    for (CZComboBox* combo : m_combos)
        if (combo && GetDlgCtrlID(combo) == id) return combo;
    return nullptr;
}

CZComboBox* CSerialPortDlg::AddCombo(int id, const QRect& place, const char* section, const char* key) {
    auto* combo = new CZComboBox(this);
    CreateControl(combo, this, place, id);
    combo->SetArrowImages("realtime\\cu_ptz_combobox.jpg", "realtime\\cu_sel_ptz_combobox.jpg");
    combo->setAccessibleName(QString::fromStdWString(Text(section, key)));
    // The combo ids run without gaps from 10013 to 10017, so the distance from kPortId is the
    // array index: kStopBitsId gives 4, the last slot. A new combo id must continue the run and
    // m_combos must grow with it.
    m_combos[id - kPortId] = combo;
    return combo;
}

bool CSerialPortDlg::OnInitDialog() {
    // The failure area follows the font: a line spacing of 16 gives 4 * 16 + 4 = 68 pixels, and
    // the client area becomes 254 + 68 = 322 high.
    const int failureHeight = kFailureLines * fontMetrics().lineSpacing() + 4;
    SetClientSize(300, 254 + failureHeight);
    CZCustomDlg::OnInitDialog();
    const QString caption = QString::fromStdWString(Text("TVWall", "com_keyborad"));
    SetCaptionText(caption);
    setAccessibleName(caption);
    const QRect client = GetClientArea();
    const int left = client.left() + 16;
    const int top = client.top() + 14;
    const struct {
        int labelId;
        int comboId;
        const char* section;
        const char* key;
    } rows[] = {
        {10021, kPortId, "TVWall", "com_name"},
        {10022, kBaudId, "realtime", "Serial_baudrate"},
        {10023, kParityId, "realtime", "Serial_verify"},
        {10024, kDataBitsId, "realtime", "Serial_databit"},
        {10025, kStopBitsId, "realtime", "Serial_Stopbit"},
    };
    // Five rows of 32 pixels leave y at top + 160, where the check boxes start; an added row also
    // needs a taller client area.
    int y = top;
    for (const auto& row : rows) {
        auto* label = new CZTransStatic(this);
        CreateControl(label, this, QRect(left, y + 3, 80, 20), row.labelId);
        label->SetWindowText(QString::fromStdWString(Text(row.section, row.key)));
        AddCombo(row.comboId, QRect(left + 86, y, 180, 22), row.section, row.key);
        y += 32;
    }
    // Ports by path; any other path can be typed.
    CZComboBox* port = Combo(kPortId);
    port->setEditable(true);
    // A typed path is read from the edit field and need not become an entry; by default Qt would
    // add it to the list when Enter is pressed.
    port->setInsertPolicy(QComboBox::NoInsert);
    if (QLineEdit* edit = port->lineEdit()) edit->setAccessibleName(port->accessibleName());
    for (const std::string& path : CMatrixKeyboard::ListPorts())
        port->addItem(QString::fromStdString(path), SerialNumberOfPath(path));
    for (int rate : kBaudRates) Combo(kBaudId)->addItem(QString::number(rate), rate);
    // The numbers 0 to 2 serve both as the stored parity and as the end of the text key, as in
    // "Serial_verify_2".
    for (int parity = 0; parity < 3; ++parity)
        Combo(kParityId)->addItem(
            QString::fromStdWString(Text("realtime", ("Serial_verify_" + std::to_string(parity)).c_str())), parity);
    for (int bits = 5; bits <= 8; ++bits) Combo(kDataBitsId)->addItem(QString::number(bits), bits);
    // The stored value is the position in this table, not the number of bits: 1 stands for 1.5
    // stop bits and 2 for 2.
    const char* stopTexts[] = {"1", "1.5", "2"};
    for (int stop = 0; stop < 3; ++stop) Combo(kStopBitsId)->addItem(QString::fromLatin1(stopTexts[stop]), stop);

    m_save = new CZCheckBox(this);
    CreateControl(m_save, this, QRect(left, y + 4, 130, 20), kSaveId);
    m_save->setText(QString::fromStdWString(Text("TVWall", "save_param")));
    m_save->setAccessibleName(m_save->text());
    m_save->SetCheck(1);
    m_save->setEnabled(false);  // the settings are always saved
    m_autoOpen = new CZCheckBox(this);
    CreateControl(m_autoOpen, this, QRect(left + 140, y + 4, 130, 20), kAutoOpenId);
    m_autoOpen->setText(QString::fromStdWString(Text("TVWall", "auto_open")));
    m_autoOpen->setAccessibleName(m_autoOpen->text());
    // Qt emits clicked when the operator uses the box, not when setChecked changes it, so the
    // handler is tied to the operator's choice.
    connect(m_autoOpen, &QAbstractButton::clicked, this, [this] { OnAutoOpenClicked(); });
    y += 30;
    m_failure = new CZTransStatic(this);
    CreateControl(m_failure, this, QRect(left, y, 270, failureHeight), kFailureId);
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    y += failureHeight + 6;
    m_openClose = new CImgButton(12, this);
    CreateControl(m_openClose, this, QRect(left + 40, y, 80, 24), kOpenCloseId);
    m_openClose->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
    connect(m_openClose, &QAbstractButton::clicked, this, [this] { OnOpenClose(); });
    auto* exit = new CImgButton(12, this);
    CreateControl(exit, this, QRect(left + 150, y, 80, 24), kExitId);
    exit->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
    exit->setText(QString::fromStdWString(Text("public", "exit")));
    exit->setAccessibleName(exit->text());
    connect(exit, &QAbstractButton::clicked, this, [this] { close(); });

    ST_SERIAL_CONFIG stored{};
    int autoOpen = 0;
    // Any result but 0 leaves the combos and the auto-open box as they were just built.
    if (m_keyboard.Config().GetSerialConfig(stored, autoOpen) == 0) {
        m_autoOpen->SetCheck(autoOpen != 0 ? 1 : 0);
        ShowSettings(StoredSerialPath(m_keyboard.Config().GetSerialPath(), stored.port),
                     {static_cast<uint32_t>(stored.baudRate), stored.parity, stored.byteSize, stored.stopBits});
    }
    // A running port shows what it was opened with.
    if (m_keyboard.IsOpen()) ShowSettings(m_keyboard.OpenPath(), m_keyboard.OpenSettings());
    // m_open starts false and ShowOpenState ignores an unchanged state, so with a closed port the
    // button would otherwise never get its text.
    m_open = !m_keyboard.IsOpen();  // so the state below is applied
    ShowOpenState(m_keyboard.IsOpen());
    return true;
}

void CSerialPortDlg::SelectValue(CZComboBox* combo, int value) {
    const int found = combo->findData(value);
    combo->setCurrentIndex(found >= 0 ? found : 0);
}

void CSerialPortDlg::ShowSettings(const std::string& path, const SerialLineSettings& settings) {
    CZComboBox* port = Combo(kPortId);
    // A path that is not listed, such as a typed pseudo-terminal or a device since unplugged, goes
    // into the edit field instead; ChosenPath reads both cases the same way.
    const int listed = port->findText(QString::fromStdString(path));
    if (listed >= 0) {
        port->setCurrentIndex(listed);
    } else {
        port->setEditText(QString::fromStdString(path));
    }
    SelectValue(Combo(kBaudId), static_cast<int>(settings.baudRate));
    SelectValue(Combo(kParityId), settings.parity);
    SelectValue(Combo(kDataBitsId), settings.byteSize);
    SelectValue(Combo(kStopBitsId), settings.stopBits);
}

void CSerialPortDlg::ShowOpenState(bool open) {
    // The first test keeps a call from outside, such as the one in KeyError, away from controls
    // that do not exist yet; the second skips needless updates.
    if (!IsInitialised() || open == m_open) return;
    m_open = open;
    // Locked combos keep the settings on show equal to those of the running port.
    for (CZComboBox* combo : m_combos) combo->setEnabled(!open);
    const QString text = QString::fromStdWString(Text("public", open ? "p_close" : "p_open"));
    m_openClose->setText(text);
    m_openClose->setAccessibleName(text);
}

// Takes the visible text, not the entry's data, so typed paths count. Text of blanks alone is
// trimmed to an empty path, which OnOpenClose turns down.
std::string CSerialPortDlg::ChosenPath() const { return Combo(kPortId)->currentText().trimmed().toStdString(); }

SerialLineSettings CSerialPortDlg::ChosenSettings() const {
    SerialLineSettings settings;
    settings.baudRate = static_cast<uint32_t>(Combo(kBaudId)->currentData().toInt());
    settings.parity = Combo(kParityId)->currentData().toInt();
    settings.byteSize = Combo(kDataBitsId)->currentData().toInt();
    settings.stopBits = Combo(kStopBitsId)->currentData().toInt();
    return settings;
}

QString CSerialPortDlg::FailureText() const { return m_failure ? m_failure->text() : QString(); }

void CSerialPortDlg::OnOpenClose() {
    if (m_open) {
        m_keyboard.Close();
        ShowOpenState(false);
        return;
    }
    const std::string path = ChosenPath();
    const SerialLineSettings settings = ChosenSettings();
    // An empty path fills this text, and the short circuit below then skips Open. The reason must
    // come from here in that case, because LastFault says nothing about an attempt that was not
    // made.
    const std::string why = path.empty() ? m_keyboard.View().Text("TVWall", "com_no_port") : std::string();
    if (!why.empty() || m_keyboard.Open(path, settings) != 0) {
        const std::string reason =
            why.empty() ? FillTemplate(m_keyboard.View().Text("TVWall", FaultKey(m_keyboard.LastFault())), {},
                                       {m_keyboard.LastErrno()})
                        : why;
        // The message is built in two steps: the reason, already filled with the error number,
        // becomes the second text of the outer template after the path.
        m_failure->SetWindowText(QString::fromStdString(
            FillTemplate(m_keyboard.View().Text("TVWall", "com_open_failed"), {BreakablePath(path), reason}, {})));
        return;
    }
    // Removes the reason left by an earlier failed attempt.
    m_failure->SetWindowText(QString());
    ShowOpenState(true);
    // Reached only when the port has opened, so a failed attempt leaves the stored settings alone.
    // The record holds a port number but no path, hence the separate SetSerialPath; OnInitDialog
    // gives both to StoredSerialPath.
    const ST_SERIAL_CONFIG stored{SerialNumberOfPath(path), static_cast<int32_t>(settings.baudRate),
                                  static_cast<uint8_t>(settings.byteSize), static_cast<uint8_t>(settings.parity),
                                  static_cast<uint8_t>(settings.stopBits)};
    m_keyboard.Config().SetSerialConfig(m_autoOpen->GetCheck() != 0 ? 1 : 0, &stored);
    m_keyboard.Config().SetSerialPath(path);
}

void CSerialPortDlg::OnAutoOpenClicked() {
    if (m_autoOpen->GetCheck() != 0 && m_save->GetCheck() == 0) m_save->SetCheck(1);
    // Passes the flag without a settings record, since the combos may hold choices that have not
    // been opened yet.
    m_keyboard.Config().SetSerialConfig(m_autoOpen->GetCheck() != 0 ? 1 : 0, nullptr);
}
