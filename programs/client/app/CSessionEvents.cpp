#include "client/app/CSessionEvents.h"

#include "client/CZNetClient.h"
#include "client/RightsList.h"
#include "client/frame/CMainFrame.h"
#include "client/models/LoginTexts.h"
#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "palette/Palette.h"
#include "platform/ui/OutermostLoop.h"

#include <QApplication>

CSessionEvents::CSessionEvents(CZNetClient* session, IZLanguage* language, ShellFlags* flags, MessageBoxFn messageBox)
    : m_session(session), m_language(language), m_flags(flags), m_messageBox(std::move(messageBox)) {}

std::wstring CSessionEvents::Text(const wchar_t* section, const wchar_t* key) const {
    return m_language ? m_language->GetText(section, key) : std::wstring();
}

const std::string& CSessionEvents::RebuildRights() {
    m_rights.clear();
    if (m_session) BuildRightsList(m_session->Permissions(), m_rights);
    return m_rights;
}

int CSessionEvents::OnSessionEvent(int code, CZNetClient*, void* user) {
    if (!user) return 0;
    CSessionEvents* events = static_cast<CSessionEvents*>(user);
    // Windows are touched only on the user-interface thread.
    if (code == 11 || code == 12) {
        if (events->m_reinitialise.ShouldPost()) events->m_ui.Post([events] { events->Handle(12); });
        return 1;
    }
    events->m_ui.Post([events, code] { events->Handle(code); });
    return 1;
}

void CSessionEvents::ReinitialiseHost() {
    std::wstring sessionId, domainId, domainName, rootAreaId, rootAreaName;
    m_session->GetSessionStrings(sessionId, domainId, domainName, rootAreaId, rootAreaName);
    RebuildRights();
    m_frame->View().InitTables(m_session->Channel(), sessionId, domainId, domainName, rootAreaId, rootAreaName,
                               m_rights);
    m_frame->setWindowTitle(QString::fromStdWString(domainName));
    m_frame->SetCaptionColour(Palette::kFrameCaptionText);
    m_frame->RefreshCaption();
}

void CSessionEvents::Handle(int code) {
    if (code < 10 || code > 13 || !m_session || (m_flags && m_flags->exiting.load())) return;
    switch (code) {
    case 10:
        if (!m_frame) return;
        m_frame->View().NotifyLinkLost();
        m_frame->setWindowTitle(QString::fromStdWString(Text(L"public", L"p_offline")));
        m_frame->SetCaptionColour(Palette::kFrameCaptionText);
        m_frame->RefreshCaption();
        break;
    case 11:
    case 12:
        m_reinitialise.Run([this] {
            if (m_frame && !(m_flags && m_flags->exiting.load())) ReinitialiseHost();
        });
        break;
    case 13: {
        const std::string key = ForcedOfflineKey(m_session->Reason());
        ForceExit(key.empty() ? std::wstring() : Text(L"culogin", Utf8ToWide(key).c_str()));
        break;
    }
    default:
        break;
    }
}

void CSessionEvents::ForceExit(const std::wstring& message) {
    if (m_forcedExit) return;
    m_forcedExit = true;
    if (m_flags) m_flags->exiting = 1;
    // This may run inside a plug-in's modal dialog, message box or menu: their
    // loops are ended so that the code under them returns.
    EndModalWindows();
    if (m_messageBox) m_messageBox(m_frame, message, Text(L"public", L"p_prompt"), 0x30);
    // The frame's close takes the tables and their libraries with it: only
    // from the outermost loop, once no plug-in's code is on the stack. The
    // frame is the one set then (it is cleared before it goes).
    PostToOutermostLoop(m_ui.Guard([this] {
        if (m_frame)
            m_frame->close();
        else
            QApplication::quit();
    }));
}
