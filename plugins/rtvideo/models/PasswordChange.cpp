/*
 * Checks the password entries locally, sends the change to the server and turns a failure code
 * into text. CheckPasswordEntries does not send anything, so a caller runs it before
 * SendModifyUserPassword. Channel errors and the server's result code come back through the same
 * int, where 0 means success, and PasswordErrorText accepts either kind.
 */
#include "plugins/rtvideo/models/PasswordChange.h"

#include <cstdlib>

#include "command/IZevoCommand.h"
#include "common/UniqueIdAllocator.h"
#include "language/TextTemplate.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr uint32_t kRequestTimeoutMs = 3000;
constexpr int kNoAnswerMessage = -1004;

// The ranges are spelled out so that the locale has no say; bytes of non-ASCII UTF-8 characters
// fail.
bool AllowedCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool FollowsPasswordRule(const std::string& password) {
    if (password.size() < static_cast<size_t>(kPasswordMinLength) ||
        password.size() > static_cast<size_t>(kPasswordMaxLength))
        return false;
    for (char c : password)
        if (!AllowedCharacter(c)) return false;
    return true;
}

PasswordCheck CheckPasswordEntries(const std::string& oldPassword, const std::string& newPassword,
                                   const std::string& repeated) {
    // The rule comes first, so a repetition that is too short reports BreaksRule even though it
    // also differs.
    if (!FollowsPasswordRule(oldPassword) || !FollowsPasswordRule(newPassword) || !FollowsPasswordRule(repeated))
        return PasswordCheck::BreaksRule;
    if (oldPassword == newPassword) return PasswordCheck::SameAsOld;
    if (newPassword != repeated) return PasswordCheck::RepeatDiffers;
    return PasswordCheck::Ok;
}

int SendModifyUserPassword(IZevoCommand* command, IZXmlParser* parser, const std::string& sessionId,
                           const std::string& oldPassword, const std::string& newPassword) {
    if (!command || !parser) return kNoAnswerMessage;
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = parser->CreateMessage(&request, "CuModifyUserPwd");
    if (!root || !request) {
        // The document can exist without its root element and then still has to be released.
        if (request) request->Release();
        return kNoAnswerMessage;
    }
    parser->AddChildText(root, "sessionId", sessionId.c_str());
    parser->AddChildText(root, "oldPassword", oldPassword.c_str());
    parser->AddChildText(root, "newPassword", newPassword.c_str());
    CUniqueIdAllocator& ids = GetUniqueIdAllocator();
    // The sequence number is taken only for the length of this blocking request and is given back
    // whatever the outcome.
    const int sequence = ids.AllocId();
    IZXmlDocument* answer = nullptr;
    const int sent = command->Request(sequence, request, &answer, kRequestTimeoutMs);
    ids.FreeId(sequence);
    // The channel keeps the request unless it refused it.
    if (sent == -1002 || sent == -1004) request->Release();
    if (sent != 0) {
        // A failed request may still have set an answer, which is released before the code is
        // returned.
        if (answer) answer->Release();
        return sent;
    }
    // No answer is no success: the password may not have changed.
    if (!answer) return kNoAnswerMessage;
    // An answer without a message element counts as no answer. The result is read before the
    // release, because the element belongs to the document.
    IZXmlElement* message = answer->FirstChildElement("message");
    const int result = message ? parser->GetChildInt(message, "resultCode") : kNoAnswerMessage;
    answer->Release();
    return result;
}

std::wstring PasswordErrorText(const std::function<std::wstring(const char*, const char*)>& text, int code) {
    // Widened before the sign changes, since negating the lowest int would overflow. A code of
    // -1004 looks up "Z1004".
    const long long magnitude = code < 0 ? -static_cast<long long>(code) : code;
    const std::string key = "Z" + std::to_string(magnitude);
    std::wstring found = text("Zerrcode", key.c_str());
    if (!found.empty()) return found;
    return FillTemplate(text("Zerrcode", "ZBaseCode"), {}, {magnitude});
}
