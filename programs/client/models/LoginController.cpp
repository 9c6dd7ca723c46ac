/*
 * Carries a login from the remembered values to the dialog's outcome. BeginLogin hands saving,
 * connecting and logging in to the worker, and the resulting code has to be passed to FinishLogin.
 * That call clears m_loggingIn, and until then every further BeginLogin is refused. In lock mode
 * no login or language change is possible, and PasswordMatches does the work instead.
 */
#include "client/models/LoginController.h"

#include "client/CZNetClient.h"
#include "client/models/LoginTexts.h"
#include "common/DebugPrintf.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "language/LanguageFiles.h"
#include "platform/ProfileFile.h"
#include "xml/ICuConfig.h"

#include <cerrno>

CLoginController::CLoginController(bool lockMode, Services services)
    : m_lockMode(lockMode), m_services(std::move(services)) {}


std::string CLoginController::LanguageFile(int index) const { return m_services.programFolder + LanguageFileOf(index); }

// An explicitly supplied settings file wins over the session's. The result is null when there is
// neither, so callers test it.
ICuConfig* CLoginController::Config() const {
    if (m_services.config) return m_services.config;
    return m_services.session ? m_services.session->GetConfig() : nullptr;
}

void CLoginController::Start() {
    ICuConfig* config = Config();
    m_languageIndex = 0;
    if (config) {
        if (const char* value = config->GetValue(kLanguageSection, kLanguageKey)) m_languageIndex = StrToInt(value);
    }
    if (m_services.profile) ReadLastLogin(*m_services.profile, m_remembered);
    // Lock mode stops here: the loaded language stays in place and m_autoLogin keeps its initial
    // false.
    if (m_lockMode) return;
    if (m_services.language) m_services.language->Load(LanguageFile(m_languageIndex).c_str(), TRUE);
    m_autoLogin = false;
    if (config) {
        if (const char* value = config->GetValue("realtime", "auto_login")) m_autoLogin = StrToInt(value) != 0;
    }
}

bool CLoginController::ChangeLanguage(int index) {
    // Only the indexes 0 and 1 are accepted here.
    if (m_lockMode || index == m_languageIndex || (index != 0 && index != 1)) return false;
    if (m_services.language) m_services.language->Load(LanguageFile(index).c_str(), TRUE);
    m_languageIndex = index;
    return true;
}

bool CLoginController::BeginLogin(std::wstring& address, const std::wstring& port, const std::wstring& user,
                                  const std::wstring& password, std::function<void(int code)> done) {
    if (m_loggingIn || m_lockMode) return false;
    NormaliseServerAddress(address);
    m_loggingIn = true;
    // Read before the thread starts, so the worker has no need of the language object.
    const int clientVersion = ReadClientVersion(m_services.language);
    // The lambda takes a copy of the services and not `this`. Only the pointers are copied, so the
    // session and profile must outlive the login.
    Services services = m_services;
    auto login = [services, address, port, user, password, clientVersion] {
        // Every value is remembered before the connection is tried, so a
        // failed attempt is remembered too.
        if (services.profile && !SaveLastLogin(*services.profile, address, port, user, password)) {
            DebugPrintf("write regedit error = %d\n", errno);
        }
        // This code is reported when there is no session at all.
        int code = -1001;
        if (services.session) {
            code = services.session->Connect(address, StrToInt(WideToUtf8(port)));
            // A failed connection skips Login, and its code becomes the result.
            if (code != 0) {
                LogWrite("connect server error[%d]", code);
            } else {
                code = services.session->Login(user, password, clientVersion);
            }
        }
        return code;
    };
    if (m_worker.Run("login", std::move(login), std::move(done))) return true;
    // No thread started, so `done` will not lead to FinishLogin; without this reset no later
    // attempt could begin.
    m_loggingIn = false;
    return false;
}

CLoginController::Outcome CLoginController::FinishLogin(int code) {
    m_loggingIn = false;
    Outcome outcome;
    if (code == 0) {
        // The language choice is written only after a successful login, so one made before a
        // failed attempt is not yet saved.
        if (ICuConfig* config = Config())
            config->SetValue(kLanguageSection, kLanguageKey, IntToStr(m_languageIndex).c_str());
        outcome.ended = true;
        outcome.result = m_autoLogin ? 255 : 1;
        return outcome;
    }
    LoginVersions versions;
    // Without a session `known` stays false, and LoginErrorText then leaves the version
    // placeholders unfilled.
    if (m_services.session) {
        versions.known = true;
        versions.client = m_services.session->ClientVersion();
        versions.minClient = m_services.session->MinClientVersion();
        versions.cms = m_services.session->CmsVersion();
    }
    outcome.error = LoginErrorText(m_services.language, code, versions);
    // A failure ends automatic mode, so a later successful retry reports 1 and not 255.
    m_autoLogin = false;
    return outcome;
}

// The profile is consulted only when the session holds no password. There, both an empty and an
// unreadable stored value refuse every input, including an empty one.
bool CLoginController::PasswordMatches(const std::wstring& typed) const {
    // The password the session logged in with is the current one, also when it
    // could not be sealed into the profile (a key file that cannot be used).
    if (m_services.session && m_services.session->HoldsPassword()) return m_services.session->PasswordEquals(typed);
    if (!m_services.profile) return false;
    std::wstring current;
    // Nothing stored is no password at all, never the empty one.
    if (ReadCurrentPassword(*m_services.profile, current) != SealedState::Opened) return false;
    return typed == current;
}
