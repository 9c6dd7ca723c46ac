/*
 * Runs the client from start-up to shutdown. InitInstance takes the instance lock, creates the
 * language object and the session, shows the login and then builds the main frame on top of them;
 * ExitInstance takes these down with the frame first. Session events arrive through
 * OnSessionEvent, are posted to the user-interface thread and end in HandleSessionEvent, which
 * marks the frame offline, reloads it or forces an exit. The frame and its view share m_flags with
 * this object by pointer.
 */
#include "client/app/CZevoClientApp.h"

#include "client/CZNetClient.h"
#include "client/RightsList.h"
#include "client/app/CrashReport.h"
#include "client/dialogs/CCuLoginClientDlg.h"
#include "client/frame/CMainFrame.h"
#include "client/models/LoginProfile.h"
#include "client/models/LoginTexts.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "common/ModulePath.h"
#include "language/IZLanguage.h"
#include "platform/UserFolders.h"
#include "platform/ui/UserIdleTime.h"
#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <unistd.h>

CZevoClientApp::CZevoClientApp() : m_folder(GetExeDirectory()), m_profile(DefaultProfilePath()) {}

// ExitInstance may have run already; it nulls the pointers it releases, so a second pass skips
// them.
CZevoClientApp::~CZevoClientApp() { ExitInstance(); }

bool CZevoClientApp::InitInstance() {
    LogSetModuleName("ZevoClient");
    LogInitExeDir();
    // Taken before anything else is created. m_language and m_messageBox are not set yet, so the
    // notice calls ShowMessageBox directly with text in both languages.
    if (!m_instanceLock.Acquire("ZevoClient")) {
        ShowMessageBox(nullptr, L"platform client is running\n平台客户端正在运行", L"info", 0x40, nullptr);
        return false;
    }
    // Beside the program as its users expect; the user's state folder when the
    // installation folder is not writable.
    InstallCrashReport(::access(m_folder.c_str(), W_OK) == 0 ? m_folder : UserStateDir());

    m_language = ZevoCreateLanguage();
    m_messageBox = DefaultMessageBox(m_language);
    m_session = CreateNetClient();
    if (!m_session) return false;
    // Registered before the login dialog, so events can arrive while m_frame is still null; the
    // handlers check for that.
    m_session->SetEventCallback(&CZevoClientApp::OnSessionEvent, this);

    int result = 0;
    {
        CCuLoginClientDlg login(false, {m_language, m_session, &m_profile, m_folder});
        result = login.DoModal();
    }
    if (result == IDCANCEL) return false;
    // Result 255 continues the start-up but locked. The flag is set before the frame is built,
    // which receives m_flags by pointer.
    if (result == 255) m_flags.locked = 1;
    m_flags.exiting = 0;

    LastLogin remembered;
    ReadLastLogin(m_profile, remembered);
    m_idle = std::make_unique<CUserIdleTime>();
    // The view's callback keeps this raw pointer. m_idle is declared after m_frame and would be
    // destroyed first, but the destructor's ExitInstance resets the frame before any member goes.
    CUserIdleTime* idle = m_idle.get();

    CMainFrame::Services frameServices;
    frameServices.flags = &m_flags;
    frameServices.language = m_language;
    frameServices.messageBox = m_messageBox;
    frameServices.unlock = [this](QWidget* owner) { return RunLockScreen(owner); };
    CChildView::Services viewServices;
    viewServices.flags = &m_flags;
    viewServices.language = m_language;
    viewServices.folder = m_folder;
    viewServices.userName = remembered.user;
    viewServices.idleMs = [idle](uint32_t& ms) { return idle->Read(ms); };
    viewServices.setSessionPassword = [this](const std::wstring& password) { SetSessionPassword(password); };
    m_frame = std::make_unique<CMainFrame>(std::move(frameServices), std::move(viewServices));

    m_rights.clear();
    BuildRightsList(m_session->Permissions(), m_rights);
    m_frame->View().SetSessionFacts(m_rights, m_session->ModuleSets(), m_session->CmsType());
    m_session->SaveCmsType();
    m_frame->View().CreateContent();

    std::wstring sessionId, domainId, domainName, rootAreaId, rootAreaName;
    m_session->GetSessionStrings(sessionId, domainId, domainName, rootAreaId, rootAreaName);
    m_frame->SetCaptionColour(RGB(255, 255, 255));
    m_frame->setWindowTitle(QString::fromStdWString(domainName));
    m_frame->showMaximized();
    m_frame->View().InitTables(m_session->Channel(), sessionId, domainId, domainName, rootAreaId, rootAreaName,
                               m_rights);
    return true;
}

int CZevoClientApp::ExitInstance() {
    // The frame goes first because its services hold m_language and callbacks that use m_session,
    // both released below.
    m_frame.reset();
    if (m_language) {
        m_language->Release();
        m_language = nullptr;
    }
    if (m_session) {
        // The callback carries this object as its user pointer, so it is detached before the
        // session is released.
        m_session->SetEventCallback(nullptr, nullptr);
        m_session->Release();
        m_session = nullptr;
    }
    m_instanceLock.Release();
    return 0;
}

// Uses the login dialog in its lock mode on the existing session; only IDOK unlocks, any other
// result counts as refused.
bool CZevoClientApp::RunLockScreen(QWidget* owner) {
    CCuLoginClientDlg lockScreen(true, {m_language, m_session, &m_profile, m_folder}, owner);
    lockScreen.SetMessageBox(m_messageBox);
    return lockScreen.DoModal() == IDOK;
}

// A result of 1 means the event was queued, not that it was handled. The session argument is
// ignored, since the handler works on m_session.
int CZevoClientApp::OnSessionEvent(int code, CZNetClient*, void* user) {
    if (!user) return 0;
    CZevoClientApp* app = static_cast<CZevoClientApp*>(user);
    // Windows are touched only on the user-interface thread.
    PostToUiThread([app, code] { app->HandleSessionEvent(code); });
    return 1;
}

// Needs both m_session and m_frame. The frame and view are kept while rights, tables and title are
// loaded again, which also replaces the offline title set when the link was lost.
void CZevoClientApp::ReinitialiseHost() {
    std::wstring sessionId, domainId, domainName, rootAreaId, rootAreaName;
    m_session->GetSessionStrings(sessionId, domainId, domainName, rootAreaId, rootAreaName);
    m_rights.clear();
    BuildRightsList(m_session->Permissions(), m_rights);
    m_frame->View().InitTables(m_session->Channel(), sessionId, domainId, domainName, rootAreaId, rootAreaName,
                               m_rights);
    m_frame->setWindowTitle(QString::fromStdWString(domainName));
    m_frame->SetCaptionColour(RGB(255, 255, 255));
    m_frame->RefreshCaption();
}

void CZevoClientApp::HandleSessionEvent(int code) {
    // The range test relies on SessionLinkLost and SessionForcedOffline being the lowest and
    // highest codes. Once ForceExit has set exiting, events still in the queue are dropped here.
    if (code < SessionLinkLost || code > SessionForcedOffline || m_flags.exiting.load() || !m_session) return;
    switch (code) {
    case SessionLinkLost:
        if (!m_frame) return;
        m_frame->View().NotifyLinkLost();
        m_frame->setWindowTitle(
            QString::fromStdWString(m_language ? m_language->GetText(L"public", L"p_offline") : std::wstring()));
        m_frame->SetCaptionColour(RGB(255, 255, 255));
        m_frame->RefreshCaption();
        break;
    case SessionRelogged:
    case SessionDomainChanged:
        if (m_frame) ReinitialiseHost();
        break;
    case SessionForcedOffline: {
        // Without a key for the reason, or without a language object, the message stays empty and
        // the exit goes ahead all the same.
        const std::string key = ForcedOfflineKey(m_session->Reason());
        std::wstring message;
        if (!key.empty() && m_language) message = m_language->GetText(L"culogin", Utf8ToWide(key).c_str());
        ForceExit(message);
        break;
    }
    default: break;
    }
}

void CZevoClientApp::ForceExit(const std::wstring& message) {
    // m_forcedExit is never cleared, so the first call wins and later ones do nothing.
    if (m_forcedExit) return;
    m_forcedExit = 1;
    m_flags.exiting = 1;
    // Only this process's own dialogs with a title are closed.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QDialog* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && !dialog->windowTitle().isEmpty()) dialog->reject();
    }
    m_messageBox(m_frame.get(), message,
                 m_language ? m_language->GetText(L"public", L"p_prompt") : std::wstring(), 0x30);
    if (m_frame) {
        // The zero timer lets this call return to the event loop before the frame closes. With the
        // frame as context object, Qt drops the timer if the frame is destroyed first.
        QTimer::singleShot(0, m_frame.get(), [frame = m_frame.get()] { frame->close(); });
    } else {
        // No frame exists when the exit is forced during login, so the application itself is told
        // to quit.
        QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
    }
}

void CZevoClientApp::SetSessionPassword(const std::wstring& password) {
    if (m_session) m_session->SetPassword(password);
}
