/*
 * Checks and applies password changes for one account and registers the request handler that feeds
 * it. The handler turns the request's fields into one call of Change and sends back the code that
 * call returns.
 */
#include "tests/support/cms/SimPasswordHandler.h"

#include "tests/support/cms/CmsSimulator.h"

namespace cmssim {

namespace {

bool FollowsRule(const std::string& password) {
    if (password.size() < 5 || password.size() > 16) return false;
    for (char c : password) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

// The first failing check decides the code. Checks and assignment share one lock, so of two
// concurrent requests, the later is compared with the password the earlier has set.
int SimPasswordAccount::Change(const std::string& sessionId, const std::string& oldPassword,
                               const std::string& newPassword) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (sessionId != m_sessionId) return unknownSessionCode;
    if (oldPassword != m_password) return wrongOldCode;
    if (!FollowsRule(newPassword)) return badNewCode;
    m_password = newPassword;
    return 0;
}

void InstallPasswordHandler(CmsSimulator& simulator, std::shared_ptr<SimPasswordAccount> account) {
    simulator.SetHandler("CuModifyUserPwd", [account](CmsSimulator&, const SimRequest& request) {
        // An absent field reads as an empty string and is judged like a sent one.
        const int result = account->Change(request.message.Field("sessionId").value_or(""),
                                           request.message.Field("oldPassword").value_or(""),
                                           request.message.Field("newPassword").value_or(""));
        return std::optional<SimMessage>(CmsSimulator::MakeAnswer(request, result));
    });
}

}  // namespace cmssim
