#pragma once
// What the login dialog does, without its widgets: the remembered values, the
// language choice, the login on a thread of its own, the texts of a failed
// login and the lock screen's password test.
#include <functional>
#include <string>

#include "client/models/LoginProfile.h"
#include "platform/ui/UiWorker.h"

class CZNetClient;
class ICuConfig;
class IZLanguage;
class ProfileFile;

// The message the login thread reports its result with (wParam 0, lParam the code).
constexpr unsigned WM_LOGIN_RESULT = 9548;

class CLoginController {
public:
    struct Services {
        IZLanguage* language = nullptr;
        CZNetClient* session = nullptr;
        ProfileFile* profile = nullptr;
        std::string programFolder;  // with its trailing "/"
        // The settings file; null: the session's (cu_config.xml).
        ICuConfig* config = nullptr;
    };

    CLoginController(bool lockMode, Services services);
    ~CLoginController() = default;  // the worker waits for a login still under way
    CLoginController(const CLoginController&) = delete;
    CLoginController& operator=(const CLoginController&) = delete;

    bool LockMode() const { return m_lockMode; }

    // Reads the language index, the remembered login and (normal mode) the
    // automatic-login setting, and loads the language file of the index.
    void Start();
    const RememberedLogin& Remembered() const { return m_remembered; }
    int LanguageIndex() const { return m_languageIndex; }
    bool AutoLogin() const { return m_autoLogin; }

    // Switches the language (normal mode): loads its file; false when the
    // index is unchanged or the mode is lock mode.
    bool ChangeLanguage(int index);
    std::string LanguageFile(int index) const;

    // Starts a login on its own thread: remembers the values (the address
    // normalised first; the normalised address is put back in `address`),
    // connects and logs in; `done` gets the result code on the user-interface
    // thread while the controller lives. False when a login is already under
    // way or no thread could be started.
    bool BeginLogin(std::wstring& address, const std::wstring& port, const std::wstring& user,
                    const std::wstring& password, std::function<void(int code)> done);
    bool LoggingIn() const { return m_loggingIn; }

    // The outcome of a finished login (user-interface thread).
    struct Outcome {
        bool ended = false;  // the dialog ends with `result`
        int result = 0;      // 1 by the operator, 255 after an automatic login
        std::wstring error;  // the message to show when the dialog stays open
    };
    Outcome FinishLogin(int code);

    // Lock mode: whether the typed password is the current one: the session's
    // (the one it logged in with), else the stored one. A current password
    // that cannot be read unlocks nothing.
    bool PasswordMatches(const std::wstring& typed) const;

private:
    ICuConfig* Config() const;

    bool m_lockMode;
    Services m_services;
    RememberedLogin m_remembered;
    int m_languageIndex = 0;
    bool m_autoLogin = false;
    bool m_loggingIn = false;
    CUiWorker m_worker;  // last: it goes first and waits for the login
};
