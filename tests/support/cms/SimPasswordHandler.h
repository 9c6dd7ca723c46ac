#pragma once
// The simulated CMS's answer to CuModifyUserPwd (sessionId, oldPassword,
// newPassword) for one account: an unknown session gets
// unknownSessionCode, a wrong old password wrongOldCode, a new password
// outside the rule (5 to 16 of [A-Za-z0-9_]) badNewCode; otherwise the
// account takes the new password and the answer is 0.
#include <memory>
#include <mutex>
#include <string>

namespace cmssim {

class CmsSimulator;

class SimPasswordAccount {
public:
    SimPasswordAccount(std::string sessionId, std::string password)
        : m_sessionId(std::move(sessionId)), m_password(std::move(password)) {}

    std::string Password() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_password;
    }
    // The result code of a change request, applied when it is 0.
    int Change(const std::string& sessionId, const std::string& oldPassword, const std::string& newPassword);

    int unknownSessionCode = 1102;
    int wrongOldCode = 1201;
    int badNewCode = 1202;

private:
    mutable std::mutex m_mutex;
    std::string m_sessionId;
    std::string m_password;
};

void InstallPasswordHandler(CmsSimulator& simulator, std::shared_ptr<SimPasswordAccount> account);

}  // namespace cmssim
