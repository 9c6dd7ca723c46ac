#pragma once
// The remembered login: section "CU_LOGIN" of the user's profile file. The two
// password keys are never kept in clear: the password's UTF-8 bytes are sealed
// with the user's key and written as Base64 text. Every reader and writer of
// these keys (the lock screen, the live-video password change) uses this form.
#include <string>

class ProfileFile;

constexpr const char* kLoginSection = "CU_LOGIN";
constexpr const char* kKeyServer = "CMS_IP";
constexpr const char* kKeyPort = "CMS_PORT";
constexpr const char* kKeyUser = "LOGIN_USER";
constexpr const char* kKeyPassword = "LOGIN_PWD";
constexpr const char* kKeyCurrentPassword = "LOGIN_NEWPWD";

// What a sealed value turned out to be.
enum class SealedState { Empty, Opened, Unreadable };

struct RememberedLogin {
    std::wstring address;
    std::wstring port;
    std::wstring user;
    std::wstring password;  // empty when the stored value was empty or unreadable
    SealedState passwordState = SealedState::Empty;
};

// The sealed Base64 form of a password; "" for an empty password or when the
// key cannot be had (then nothing is stored rather than the clear text).
std::string SealPassword(const std::wstring& password);
// Opens a sealed value; `password` is empty unless the result is Opened.
SealedState UnsealPassword(const std::string& sealed, std::wstring& password);

void ReadLastLogin(const ProfileFile& profile, RememberedLogin& login);
// Writes all five keys; false when the server address could not be written.
// A password that cannot be sealed leaves both stored password keys as they were.
bool SaveLastLogin(ProfileFile& profile, const std::wstring& address, const std::wstring& port,
                   const std::wstring& user, const std::wstring& password);
// The current password (LOGIN_NEWPWD), as the lock screen compares it.
SealedState ReadCurrentPassword(const ProfileFile& profile, std::wstring& password);
// After a password change: the lock screen's password (LOGIN_NEWPWD) and a
// remembered login password take the new one, sealed. False when it could
// not be sealed or written (the stored values then stay).
bool StoreChangedPassword(ProfileFile& profile, const std::wstring& password);
