/*
 * Keeps the idle lock's values the same in the members, the configuration and the host, and sends
 * password changes to the server, telling the host only of those that succeeded.
 */
#include "plugins/rtvideo/view/CLiveAccount.h"

#include <algorithm>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "plugins/rtvideo/models/PasswordChange.h"
#include "plugins/rtvideo/view/ILiveAccountView.h"
#include "xml/ICuConfig.h"

namespace {
constexpr int kLongestIdleMinutes = 0xFFFF;  // what the message's 16 bits carry
}  // namespace

void CLiveAccount::SetIdleLock(int enable, int minutes) {
    // No idle time at all would lock the client again the moment it is opened.
    if (minutes < 1) minutes = 1;
    if (minutes > kLongestIdleMinutes) minutes = kLongestIdleMinutes;
    // Compared after the limits are applied, so 0 minutes equals a stored 1. Unchanged values are
    // neither saved nor sent; on a new object, that goes for enable 1 with 5 minutes.
    if (enable == m_idleLock && minutes == m_idleMinutes) return;
    m_idleLock = enable;
    m_idleMinutes = minutes;
    if (ICuConfig* config = m_view.Config()) {
        config->SetValue("realtime", "nonaction_lock", std::to_string(enable).c_str());
        config->SetValue("realtime", "nonaction_minute", std::to_string(minutes).c_str());
    }
    // The minutes fill the upper 16 bits and the switch the lower: 5 minutes, enabled, gives
    // 0x00050001.
    const uint32_t packed = (static_cast<uint32_t>(minutes) & 0xFFFF) << 16 | (static_cast<uint32_t>(enable) & 0xFFFF);
    m_view.SendHostViewMessage(100, static_cast<LPARAM>(packed));
}

int CLiveAccount::ModifyUserPassword(const std::string& oldPassword, const std::string& newPassword) {
    if (!m_view.CommandChannel()) return ZEVO_CMD_NOT_CONNECTED;
    return SendModifyUserPassword(m_view.CommandChannel(), m_view.Parser(), m_view.SessionId(), oldPassword,
                                  newPassword);
}

int CLiveAccount::ChangeUserPassword(const std::wstring& oldPassword, const std::wstring& newPassword,
                                     const std::wstring& repeated) {
    if (newPassword != repeated) return kPasswordsDiffer;
    const int result = ModifyUserPassword(WideToUtf8(oldPassword), WideToUtf8(newPassword));
    if (result != 0) return result;
    // A copy of its own, because the const parameter could not be overwritten afterwards. The
    // message carries only a pointer into it, which is valid until this method returns.
    std::wstring handed = newPassword;
    m_view.SendHostViewMessage(104, reinterpret_cast<LPARAM>(handed.c_str()));
    // The host keeps its own copy; this one does not linger in memory.
    std::fill(handed.begin(), handed.end(), L'\0');
    return 0;
}
