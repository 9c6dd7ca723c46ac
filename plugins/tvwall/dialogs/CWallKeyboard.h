#pragma once
// The wall pane's matrix keyboard: the keyboard on its serial port, the
// executor thread that carries its key sequences out, and their windows.
// Key sequences leave the port's reader thread at once (Push only queues);
// the executor's window work reaches the user-interface thread through this
// object's CUiWorker, and closing stops and joins the executor while the
// user-interface thread keeps running posted calls, frees the queue, then
// closes the port.
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/serial/SerialLineSettings.h"
#include "platform/ui/UiWorker.h"
#include "plugins/tvwall/dialogs/CSerialPortDlg.h"
#include "plugins/tvwall/keyboard/CMatrixKeyboard.h"
#include "plugins/tvwall/models/CKeyExecutor.h"
#include "plugins/tvwall/models/CKeyPtz.h"
#include "plugins/tvwall/models/IKeyExecutorHost.h"

class CWallConfig;
class IWallView;
class IZevoCommand;
class IZMessageWnd;
class QWidget;

// The keyboard icon the host shows: closed, open, or shown at all.
enum KeyboardIcon { kKeyboardIconClosed = 0, kKeyboardIconOpen = 1, kKeyboardIconShown = 2 };

class CWallKeyboard : public IKeyExecutorHost {
public:
    // `owner` is the wall pane, parent of the serial dialog and owner of the message window.
    CWallKeyboard(IWallView& view, CWallConfig& config, QWidget* owner);
    ~CWallKeyboard() override;
    CWallKeyboard(const CWallKeyboard&) = delete;
    CWallKeyboard& operator=(const CWallKeyboard&) = delete;

    // The session's channel for PTZ and the rights list.
    void Attach(IZevoCommand* command, const std::string& sessionId, const std::string& domainId,
                const std::string& rights);
    // Where the keyboard icon's state goes (the host view).
    void SetIconSink(std::function<void(int)> sink) { m_iconSink = std::move(sink); }
    // Once, after the first load: starts the executor and opens the stored port when the settings ask.
    void Setup();
    bool IsSetUp() const { return m_setUp; }

    // 0 opened; -1 before Setup; else 1 with LastError saying why.
    int Open(const std::string& path, const SerialLineSettings& settings);
    void Close();
    bool IsOpen() const { return m_keyboard.IsOpen(); }
    const std::string& LastError() const { return m_keyboard.LastError(); }
    CommFault LastFault() const { return m_keyboard.LastFault(); }
    int LastErrno() const { return m_keyboard.LastErrno(); }
    const std::string& OpenPath() const { return m_openPath; }
    const SerialLineSettings& OpenSettings() const { return m_openSettings; }

    // The port failed: closes it, tells the dialog and the host, and the operator when it was open.
    void KeyError(int number);
    // The serial dialog, made on first use, shown.
    CSerialPortDlg& ShowSerialDialog();
    CSerialPortDlg* SerialDialog() const { return m_dialog; }
    CWallConfig& Config() { return m_config; }
    IWallView& View() { return m_view; }
    // What KeyError showed last (also for tests).
    const std::string& LastMessage() const { return m_lastMessage; }

    // Closes everything in order; nothing runs afterwards.
    void Shutdown();

    // IKeyExecutorHost (executor thread)
    bool HasPtzRight() override;
    void OnKeyboardPlay(const ST_SCREEN_INFO& screen, int cell, const NodeInfo& camera) override;
    bool HandDivisionToPanel(const ST_SCREEN_INFO& screen, int mode) override;
    void OnPortError(int number) override;
    void OnKeyFailure(const std::string& trace) override;

private:
    void Icon(int state);

    IWallView& m_view;
    CWallConfig& m_config;
    QWidget* m_owner;
    std::string m_rights;
    std::function<void(int)> m_iconSink;
    CMatrixKeyboard m_keyboard;
    CKeyPtz m_ptz;
    CKeyExecutor m_executor;
    IZMessageWnd* m_message = nullptr;
    QPointer<CSerialPortDlg> m_dialog;
    std::string m_openPath;
    SerialLineSettings m_openSettings;
    std::string m_lastMessage;
    std::atomic<bool> m_alive{true};
    bool m_setUp = false;
    CUiWorker m_worker;  // last: it goes first and drops what the executor posted
};
