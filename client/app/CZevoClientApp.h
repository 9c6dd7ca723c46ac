#pragma once
// The client program's application object: single instance, crash report,
// language object, CMS session, login, main frame with the plug-in host,
// reactions to the session's events, forced exit and shutdown.
#include <memory>
#include <string>

#include "client/app/ShowMessageBox.h"
#include "client/host/CChildView.h"
#include "platform/ProfileFile.h"
#include "platform/SingleInstanceLock.h"

class CMainFrame;
class CZNetClient;
class CUserIdleTime;
class IZLanguage;

class CZevoClientApp {
public:
    CZevoClientApp();
    ~CZevoClientApp();

    // The start-up sequence; false ends the program (ExitInstance still runs).
    bool InitInstance();
    int ExitInstance();

    // The session's event callback (command channel's worker thread): the
    // event goes to the user-interface thread, which handles it.
    static int OnSessionEvent(int code, CZNetClient* session, void* user);
    // Handles a session event on the user-interface thread.
    void HandleSessionEvent(int code);
    // Closes this process's dialogs, shows the message and closes the frame.
    void ForceExit(const std::wstring& message);
    void SetSessionPassword(const std::wstring& password);

    ShellFlags& Flags() { return m_flags; }
    CMainFrame* Frame() { return m_frame.get(); }
    IZLanguage* Language() { return m_language; }
    CZNetClient* Session() { return m_session; }
    const std::string& Rights() const { return m_rights; }

private:
    void ReinitialiseHost();
    bool RunLockScreen(QWidget* owner);

    std::string m_folder;
    SingleInstanceLock m_instanceLock;
    ProfileFile m_profile;
    IZLanguage* m_language = nullptr;
    CZNetClient* m_session = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CUserIdleTime> m_idle;
    std::string m_rights;
    ShellFlags m_flags;
    int m_forcedExit = 0;
    MessageBoxFn m_messageBox;
};
