#pragma once
// The client program's application object: single instance, crash report,
// language object, CMS session, login, main frame with the plug-in host,
// reactions to the session's events, forced exit and shutdown.
#include <memory>
#include <string>

#include "client/app/CSessionEvents.h"
#include "client/app/ShowMessageBox.h"
#include "client/host/CChildView.h"
#include "client/host/CMessageWndNotice.h"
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

    void SetSessionPassword(const std::wstring& password);

    ShellFlags& Flags() { return m_flags; }
    CMainFrame* Frame() { return m_frame.get(); }
    IZLanguage* Language() { return m_language; }
    CZNetClient* Session() { return m_session; }

private:
    bool RunLockScreen(QWidget* owner);

    std::string m_folder;
    SingleInstanceLock m_instanceLock;
    ProfileFile m_profile;
    IZLanguage* m_language = nullptr;
    CZNetClient* m_session = nullptr;
    // Outlives the frame, whose host view releases it.
    std::unique_ptr<CMessageWndNotice> m_notice;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CUserIdleTime> m_idle;
    ShellFlags m_flags;
    MessageBoxFn m_messageBox;
    std::unique_ptr<CSessionEvents> m_events;
};
