/*
 * Moves the remembered login between the profile and memory. A password passes from wide text
 * through UTF-8 and ProtectData to Base64, and UnsealPassword walks the same steps backwards.
 * LOGIN_PWD refills the login dialog, while LOGIN_NEWPWD holds the current password for
 * comparison. Both writers seal first and touch the password keys only once that has succeeded.
 */
#include "client/models/LoginProfile.h"

#include "common/Base64.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "platform/DataProtection.h"
#include "platform/ProfileFile.h"

#include <vector>

// "" has two meanings, an empty password or a failed sealing, so callers must also look at the
// password to tell them apart.
std::string SealPassword(const std::wstring& password) {
    if (password.empty()) return std::string();
    std::string utf8 = WideToUtf8(password);
    std::vector<uint8_t> plain(utf8.begin(), utf8.end());
    std::vector<uint8_t> sealed;
    if (!ProtectData(plain, sealed)) return std::string();
    return Base64EncodeText(sealed.data(), sealed.size());
}

SealedState UnsealPassword(const std::string& sealed, std::wstring& password) {
    // Cleared first, so no earlier content survives an Empty or Unreadable result.
    password.clear();
    if (sealed.empty()) return SealedState::Empty;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> plain;
    // Damaged Base64 and data that cannot be unprotected are reported alike.
    if (!Base64DecodeText(sealed, bytes) || !UnprotectData(bytes, plain)) return SealedState::Unreadable;
    password = Utf8ToWide(std::string(plain.begin(), plain.end()));
    return SealedState::Opened;
}

void ReadLastLogin(const ProfileFile& profile, RememberedLogin& login) {
    login.address = Utf8ToWide(profile.GetString(kLoginSection, kKeyServer));
    login.port = Utf8ToWide(profile.GetString(kLoginSection, kKeyPort));
    login.user = Utf8ToWide(profile.GetString(kLoginSection, kKeyUser));
    login.passwordState = UnsealPassword(profile.GetString(kLoginSection, kKeyPassword), login.password);
}

bool SaveLastLogin(ProfileFile& profile, const std::wstring& address, const std::wstring& port,
                   const std::wstring& user, const std::wstring& password) {
    // Only this write decides the return value; the results of the others are not reported.
    bool addressWritten = profile.SetString(kLoginSection, kKeyServer, WideToUtf8(address));
    profile.SetString(kLoginSection, kKeyPort, WideToUtf8(port));
    profile.SetString(kLoginSection, kKeyUser, WideToUtf8(user));
    const std::string sealed = SealPassword(password);
    // Address, port and user are already written at this point; just the two password keys keep
    // their old values.
    if (!password.empty() && sealed.empty()) {
        // An empty value would read as "no password" and let the lock screen
        // open on an empty field: the earlier stored values stay.
        LogWrite("the password could not be sealed (see the user's data.key); the stored one is kept");
        return addressWritten;
    }
    // An empty password arrives here with an empty `sealed` and so clears both keys.
    profile.SetString(kLoginSection, kKeyPassword, sealed);
    profile.SetString(kLoginSection, kKeyCurrentPassword, sealed);
    return addressWritten;
}

SealedState ReadCurrentPassword(const ProfileFile& profile, std::wstring& password) {
    return UnsealPassword(profile.GetString(kLoginSection, kKeyCurrentPassword), password);
}

bool StoreChangedPassword(ProfileFile& profile, const std::wstring& password) {
    const std::string sealed = SealPassword(password);
    // Unlike SaveLastLogin, an empty password is refused here, so a change cannot blank the stored
    // one.
    if (password.empty() || sealed.empty()) {
        LogWrite("the changed password could not be sealed (see the user's data.key); the stored one is kept");
        return false;
    }
    // The second write below is attempted even if this one fails, because SetString stands left of
    // the &&. The result is true only when every attempted write succeeded.
    bool stored = profile.SetString(kLoginSection, kKeyCurrentPassword, sealed);
    // A remembered password follows the change; none stays none.
    if (!profile.GetString(kLoginSection, kKeyPassword).empty())
        stored = profile.SetString(kLoginSection, kKeyPassword, sealed) && stored;
    return stored;
}
