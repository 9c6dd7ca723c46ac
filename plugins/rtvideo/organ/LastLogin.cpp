/*
 * Reads the current login, compares it with the one kept in the settings and overwrites the kept
 * one, turning text into UTF-8 on writing and back on comparing.
 */
#include "plugins/rtvideo/organ/LastLogin.h"

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "platform/ProfileFile.h"
#include "xml/ICuConfig.h"

namespace {
constexpr char kSection[] = "culogin";
constexpr size_t kUserNameWidth = 63;
}  // namespace

LoginIdentity LastLogin::Current(IZevoCommand* command) {
    LoginIdentity current;
    char host[128] = {};
    // Without a command object the port is 0 and the host stays the empty string set above.
    current.port = command ? command->GetServer(host, sizeof host) : 0;
    current.host = host;
    current.user = ProfileFile(DefaultProfilePath()).GetString("CU_LOGIN", "LOGIN_USER").substr(0, kUserNameWidth);
    return current;
}

LastLogin::Match LastLogin::Compare(const LoginIdentity& current) const {
    const char* host = m_config.GetValue(kSection, "preCmsIP");
    const char* port = m_config.GetValue(kSection, "preCmsPort");
    const char* user = m_config.GetValue(kSection, "preCmsUser");
    // One missing key is enough: a partly written record counts as not recorded, not as different.
    if (!host || !port || !user) return Match::NotRecorded;
    const bool same = StrCompareNoCase(current.host, Utf8ToAnsi(host)) == 0 && current.port == StrToInt(port) &&
                      StrCompareNoCase(current.user, Utf8ToAnsi(user)) == 0;
    return same ? Match::Same : Match::Different;
}

bool LastLogin::Record(const LoginIdentity& current) {
    bool written = m_config.SetValue(kSection, "preCmsIP", AnsiToUtf8(current.host).c_str()) == 0;
    // The call stands before `&& written`, so a failed key does not keep the later ones from being
    // tried.
    written = m_config.SetValue(kSection, "preCmsPort", std::to_string(current.port).c_str()) == 0 && written;
    written = m_config.SetValue(kSection, "preCmsUser", AnsiToUtf8(current.user).c_str()) == 0 && written;
    return written;
}
