#pragma once
// Changing the operator's CMS password: the local checks of the three
// entries and the CuModifyUserPwd request. The passwords are never logged
// or copied anywhere but into the one request.
#include <functional>
#include <string>

class IZevoCommand;
class IZXmlParser;

constexpr int kPasswordMinLength = 5;
constexpr int kPasswordMaxLength = 16;

// 5 to 16 characters, each a letter a-z or A-Z, a digit or "_".
bool FollowsPasswordRule(const std::string& password);

enum class PasswordCheck { Ok, BreaksRule, SameAsOld, RepeatDiffers };
// The checks in the page's order: each entry against the rule, old and new
// equal (case counts), new and its repetition different.
PasswordCheck CheckPasswordEntries(const std::string& oldPassword, const std::string& newPassword,
                                   const std::string& repeated);

// Sends CuModifyUserPwd (sessionId, oldPassword, newPassword) and waits up
// to 3000 ms: 0, the answer's resultCode, the channel's error code, or -1004
// when no answer message came back.
int SendModifyUserPassword(IZevoCommand* command, IZXmlParser* parser, const std::string& sessionId,
                           const std::string& oldPassword, const std::string& newPassword);

// The operator's text for a failed change: "Z<|code|>" of section
// "Zerrcode", else its "ZBaseCode" template filled with |code|.
std::wstring PasswordErrorText(const std::function<std::wstring(const char*, const char*)>& text, int code);
