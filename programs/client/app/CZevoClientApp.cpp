/*
 * Brings the client up in a fixed order and takes it down so that nothing outlives what it uses.
 * InitInstance takes the single-instance lock, creates the language object and the session, runs
 * the login dialog and then builds the frame from services that point back into this object. A
 * failing step returns false and leaves what exists so far to ExitInstance, which checks the
 * pointers it releases through. The frame holds raw pointers and lambdas, so it goes before the
 * language, the session and the idle reader.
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
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "device/ZevoDevice.h"
#include "language/IZLanguage.h"
#include "palette/Palette.h"
#include "platform/UserFolders.h"
#include "platform/ui/UserIdleTime.h"
#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <unistd.h>

CZevoClientApp::CZevoClientApp() : m_folder(GetExeDirectory()), m_profile(DefaultProfilePath()) {}

// ExitInstance may already have run from main; the pointers it cleared make this second pass skip
// their releases.
CZevoClientApp::~CZevoClientApp() { ExitInstance(); }

bool CZevoClientApp::InitInstance() {
    LogSetModuleName("ZevoClient");
    LogInitExeDir();
    // Taken before the crash handlers and the session exist, so a second copy leaves without
    // setting them up. There is no language object yet either, hence the two-language text and the
    // null language, which gives the box its fixed button texts.
    switch (m_instanceLock.Acquire("ZevoClient")) {
    case SingleInstanceLock::Outcome::Acquired:
        break;
    case SingleInstanceLock::Outcome::HeldElsewhere:
        ShowMessageBox(nullptr, L"platform client is running\n平台客户端正在运行", L"info", 0x40, nullptr);
        return false;
    case SingleInstanceLock::Outcome::Failed:
        // Not another client: say what failed rather than "running".
        LogWrite("single instance lock failed: %s", m_instanceLock.Error().c_str());
        ShowMessageBox(nullptr,
                       L"platform client cannot start\n平台客户端无法启动\n" + Utf8ToWide(m_instanceLock.Error()),
                       L"info", 0x10, nullptr);
        return false;
    }
    // Beside the program as its users expect; the user's state folder when the
    // installation folder is not writable.
    InstallCrashReport(::access(m_folder.c_str(), W_OK) == 0 ? m_folder : UserStateDir());

    if (m_profile.Oversized()) {
        LogWrite("profile %s is larger than %lld bytes: not read; it is kept as %s.bad on the next save",
                 m_profile.Path().c_str(), ProfileFile::kMaxBytes, m_profile.Path().c_str());
    }
    m_language = ZevoCreateLanguage();
    // The function keeps the raw m_language pointer, so it must not be called once ExitInstance
    // has released the language.
    m_messageBox = DefaultMessageBox(m_language);
    m_session = CreateNetClient();
    if (!m_session) return false;
    m_events = std::make_unique<CSessionEvents>(m_session, m_language, &m_flags, m_messageBox);
    m_session->SetEventCallback(&CSessionEvents::OnSessionEvent, m_events.get());

    int result = 0;
    {
        CCuLoginClientDlg login(false, {m_language, m_session, &m_profile, m_folder});
        result = login.DoModal();
    }
    // IDCANCEL ends the program here, while 255 lets start-up go on with the shell marked as
    // locked.
    if (result == IDCANCEL) return false;
    if (result == 255) m_flags.locked = 1;
    m_flags.exiting = 0;

    // The live-video and playback tables open their streams through it.
    if (ZSreamNonBlockInit() != 0) {
        const std::wstring text = m_language ? m_language->GetText(L"public", L"jstream_inti_err") : std::wstring();
        const std::wstring caption = m_language ? m_language->GetText(L"public", L"p_prompt") : std::wstring();
        m_messageBox(nullptr, text, caption, 0x10);
        return false;
    }

    RememberedLogin remembered;
    ReadLastLogin(m_profile, remembered);
    m_idle = std::make_unique<CUserIdleTime>();
    // The idleMs service below captures this plain pointer; it stays valid because ExitInstance
    // drops the frame before m_idle.
    CUserIdleTime* idle = m_idle.get();
    // The display stays awake while the client runs (operators watch video).
    m_idle->KeepDisplayAwake(true);

    CMainFrame::Services frameServices;
    frameServices.flags = &m_flags;
    frameServices.language = m_language;
    frameServices.messageBox = m_messageBox;
    frameServices.unlock = [this](QWidget* owner) { return RunLockScreen(owner); };
    // Quitting is posted rather than called, so it runs from the event loop after the closing code
    // has returned. main turns off quitting on the last closed window, so closing the frame ends
    // exec() through this call.
    frameServices.closed = [] { PostToUiThread([] { QCoreApplication::quit(); }); };
    CChildView::Services viewServices;
    viewServices.flags = &m_flags;
    viewServices.language = m_language;
    viewServices.folder = m_folder;
    viewServices.userName = remembered.user;
    viewServices.idleMs = [idle](uint32_t& ms) { return idle->Read(ms); };
    viewServices.setSessionPassword = [this](const std::wstring& password) { SetSessionPassword(password); };
    m_frame = std::make_unique<CMainFrame>(std::move(frameServices), std::move(viewServices));
    m_notice = std::make_unique<CMessageWndNotice>(CMessageWndNotice::CreateWindowFor(&m_frame->View()));
    m_frame->View().SetNoticeWindow(m_notice.get());

    const std::string& rights = m_events->RebuildRights();
    // The view learns the rights, module sets and CMS type before it creates its content; the same
    // rights go to InitTables once the frame is on screen.
    m_frame->View().SetSessionFacts(rights, m_session->ModuleSets(), m_session->CmsType());
    m_session->SaveCmsType();
    m_frame->View().CreateContent();

    std::wstring sessionId, domainId, domainName, rootAreaId, rootAreaName;
    m_session->GetSessionStrings(sessionId, domainId, domainName, rootAreaId, rootAreaName);
    m_frame->SetCaptionColour(Palette::kFrameCaptionText);
    m_frame->setWindowTitle(QString::fromStdWString(domainName));
    m_frame->showMaximized();
    m_frame->View().InitTables(m_session->Channel(), sessionId, domainId, domainName, rootAreaId, rootAreaName, rights);
    m_events->SetFrame(m_frame.get());
    return true;
}

int CZevoClientApp::ExitInstance() {
    // Callback and frame pointer are detached first, so that no event finds a frame that is being
    // destroyed.
    if (m_session) m_session->SetEventCallback(nullptr, nullptr);
    if (m_events) m_events->SetFrame(nullptr);
    m_frame.reset();
    m_notice.reset();
    // Only after the frame: its tables may still hold streams until they close.
    ZStreamNonBlockUninit();
    if (m_idle) {
        m_idle->KeepDisplayAwake(false);
        m_idle.reset();
    }
    if (m_language) {
        m_language->Release();
        m_language = nullptr;
    }
    if (m_session) {
        m_session->SetEventCallback(nullptr, nullptr);
        m_session->Release();
        m_session = nullptr;
    }
    m_instanceLock.Release();
    return 0;
}

// True only when the lock-mode dialog ended with IDOK, which takes a matching password; a dialog
// ended in another way counts as not unlocked.
bool CZevoClientApp::RunLockScreen(QWidget* owner) {
    CWatchedWindow<CCuLoginClientDlg> lockScreen(
        true, CLoginController::Services{m_language, m_session, &m_profile, m_folder}, owner);
    lockScreen->SetMessageBox(m_messageBox);
    return lockScreen->DoModal() == IDOK;
}

void CZevoClientApp::SetSessionPassword(const std::wstring& password) {
    if (m_session) m_session->SetPassword(password);
    // The live video changed the CMS password: the lock screen and a
    // remembered login take the new one, sealed like every stored password.
    StoreChangedPassword(m_profile, password);
}
