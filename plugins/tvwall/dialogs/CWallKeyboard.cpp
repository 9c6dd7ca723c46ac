/*
 * Joins the serial keyboard, the executor that carries out its key sequences and the windows that
 * report on them. Key events go from the port's reader thread into the executor's queue; the
 * executor calls back through the host methods at the end, which pass window work to the
 * user-interface thread. Open refuses until Setup has run. KeyError and Shutdown both close the
 * port and drop queued keys, but Shutdown takes effect once and also ends the executor and the
 * worker.
 */
#include "plugins/tvwall/dialogs/CWallKeyboard.h"

#include <QWidget>

#include "common/DebugPrintf.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "language/TextTemplate.h"
#include "messagewnd/IZMessageWnd.h"
#include "palette/WallPalette.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/tvwall/dialogs/CSerialPortDlg.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/ChannelDrop.h"
#include "plugins/tvwall/models/SerialPortPath.h"
#include "plugins/tvwall/models/WallTexts.h"

CWallKeyboard::CWallKeyboard(IWallView& view, CWallConfig& config, QWidget* owner)
    : m_view(view), m_config(config), m_owner(owner), m_executor(config, m_ptz, *this) {
    // Off the reader thread at once: the reader holds the keyboard's lock here.
    m_keyboard.SetSink([this](int, const MatrixKeyEvent& event) { m_executor.Push(event); });
}

CWallKeyboard::~CWallKeyboard() { Shutdown(); }

void CWallKeyboard::Attach(IZevoCommand* command, const std::string& sessionId, const std::string& domainId,
                           const std::string& rights) {
    m_ptz.Attach(command, sessionId, domainId);
    m_rights = rights;
}

void CWallKeyboard::Icon(int state) {
    if (m_iconSink) m_iconSink(state);
}

void CWallKeyboard::Setup() {
    // A second call does not start the executor again, but still shows the icon and tries the
    // stored port.
    if (!m_setUp) {
        if (!m_executor.Start()) DebugPrintf("key executor: no thread\n");
        m_setUp = true;
    }
    Icon(kKeyboardIconShown);
    ST_SERIAL_CONFIG stored{};
    int autoOpen = 0;
    if (m_config.GetSerialConfig(stored, autoOpen) != 0 || autoOpen == 0) return;
    const SerialLineSettings settings{static_cast<uint32_t>(stored.baudRate), stored.parity, stored.byteSize,
                                      stored.stopBits};
    if (Open(StoredSerialPath(m_config.GetSerialPath(), stored.port), settings) != 0)
        DebugPrintf("keyboard: the stored port did not open: %s\n", LastError().c_str());
}

int CWallKeyboard::Open(const std::string& path, const SerialLineSettings& settings) {
    if (!m_setUp) return -1;
    if (m_keyboard.IsOpen()) m_keyboard.Close();
    const int result = m_keyboard.Open(path, settings);
    if (result != 0) return result;
    // Recorded after success only, because the serial dialog shows these as the settings of the
    // running port.
    m_openPath = path;
    m_openSettings = settings;
    Icon(kKeyboardIconOpen);
    return 0;
}

void CWallKeyboard::Close() {
    if (!m_keyboard.IsOpen()) return;
    m_keyboard.Close();
    Icon(kKeyboardIconClosed);
}

void CWallKeyboard::KeyError(int number) {
    // Read before the port is closed below: an error that arrives when the port is already closed
    // tidies up again but shows no second message.
    const bool wasOpen = m_keyboard.IsOpen();
    m_keyboard.Close();
    if (m_dialog) m_dialog->ShowOpenState(false);
    Icon(kKeyboardIconClosed);
    m_executor.ClearQueue();
    if (!wasOpen) return;
    m_lastMessage = FillTemplate(m_view.Text("TVWall", "com_error"), {}, {number});
    LogWrite("ExecuteError[%0x]", static_cast<unsigned>(number));
    if (!m_message) m_message = ZCreateMessageWnd(WindowHandle(m_owner));
    if (!m_message) return;
    m_message->Show(1);
    m_message->SetColors(0, WallPalette::kKeyboardMessageSecond, 0);
    m_message->SetMessage(Utf8ToWide(m_view.Text("TVWall", "com_keyborad")).c_str(), Utf8ToWide(m_lastMessage).c_str(),
                          0, L"");
}

CSerialPortDlg& CWallKeyboard::ShowSerialDialog() {
    // The dialog deletes itself on closing and the QPointer then turns null, so the next call
    // makes a new one.
    if (!m_dialog) {
        m_dialog = new CSerialPortDlg(*this, m_owner);
    }
    m_dialog->show();
    m_dialog->raise();
    return *m_dialog;
}

void CWallKeyboard::Shutdown() {
    // The exchange lets the first call through alone, so the destructor may follow an explicit
    // Shutdown.
    if (!m_alive.exchange(false)) return;
    if (m_dialog) m_dialog->close();
    m_executor.RequestStop();
    // The executor may be inside HandDivisionToPanel, waiting for this thread. A plain join would
    // then block both, so calls are dispatched until the executor has finished.
    WaitDispatching([this] { return m_executor.Finished(); });
    m_executor.Join();
    m_executor.ClearQueue();
    m_keyboard.Close();
    // The reader could still push keys until the port closed, so the queue is emptied a second
    // time.
    m_executor.ClearQueue();
    m_worker.Shutdown();
    if (m_message) m_message->Release();
    m_message = nullptr;
}

bool CWallKeyboard::HasPtzRight() {
    std::string rights = m_rights;
    return ::HasPtzRight(rights);
}

void CWallKeyboard::OnKeyboardPlay(const ST_SCREEN_INFO& screen, int cell, const NodeInfo& camera) {
    // The captures are copies, since the call runs later, when the executor's own records may be
    // gone.
    m_worker.Post(
        [this, screen, cell, camera] { m_view.ShowCellOfScreen(screen, cell, CameraDivision(camera, cell, 0)); });
}

bool CWallKeyboard::HandDivisionToPanel(const ST_SCREEN_INFO& screen, int mode) {
    bool shown = false;
    // The result is needed here, so the call is waited for, which also keeps the captured
    // references valid.
    CallOnUiThread([&] { shown = m_view.DivideShownScreen(screen, mode); });
    return shown;
}

void CWallKeyboard::OnPortError(int number) {
    // KeyError works on windows, so it is posted to the user-interface thread and the executor
    // does not wait for it.
    m_worker.Post([this, number] { KeyError(number); });
}

void CWallKeyboard::OnKeyFailure(const std::string& trace) { DebugPrintf("%s", trace.c_str()); }
