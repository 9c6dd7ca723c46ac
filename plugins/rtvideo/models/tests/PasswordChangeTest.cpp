// Changing the CMS password: the local rule and checks, and CuModifyUserPwd
// against the CMS simulator (accepted, refused, no answer); the passwords
// travel only in that request and the debug copies blank both fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "command/CmsDebugCopy.h"
#include "command/IZevoCommand.h"
#include "plugins/rtvideo/models/PasswordChange.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimPasswordHandler.h"
#include "xml/IZXmlParser.h"

// The rule is applied to all three entries before they are compared with each other. That is why a
// repetition of "abc" reports a broken rule although it also differs from the new password.
TEST(PasswordRuleTest, EntriesAreCheckedInOrder) {
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* repeated;
        PasswordCheck result;
    };
    // A password has 5 to 16 characters: 4 and 17 fail, 5 and 16 pass. Letters, digits and the
    // underscore are accepted, while hyphen, dot, space and Chinese characters are refused. The
    // six Chinese characters would fit the length counted as characters, but take 18 bytes in
    // UTF-8.
    const Case cases[] = {
        {"old_pw1", "abcd", "abcd", PasswordCheck::BreaksRule},                  // four characters
        {"old_pw1", "abcde", "abcde", PasswordCheck::Ok},                        // five pass
        {"old_pw1", "abcdefghijklmnop", "abcdefghijklmnop", PasswordCheck::Ok},  // sixteen
        {"old_pw1", "abcdefghijklmnopq", "abcdefghijklmnopq", PasswordCheck::BreaksRule},
        {"old_pw1", "new-pw1", "new-pw1", PasswordCheck::BreaksRule},
        {"old_pw1", "new.pw1", "new.pw1", PasswordCheck::BreaksRule},
        {"old_pw1", "new pw1", "new pw1", PasswordCheck::BreaksRule},
        {"old_pw1", "密码密码密码", "密码密码密码", PasswordCheck::BreaksRule},
        {"", "new_pw1", "new_pw1", PasswordCheck::BreaksRule},     // empty old password
        {"old_pw1", "new_pw1", "abc", PasswordCheck::BreaksRule},  // the repetition too
        {"old_pw1", "old_pw1", "old_pw1", PasswordCheck::SameAsOld},
        {"old_pw1", "Old_pw1", "Old_pw1", PasswordCheck::Ok},  // case counts
        {"old_pw1", "new_pw1", "new_pw2", PasswordCheck::RepeatDiffers},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPasswordEntries(c.oldPassword, c.newPassword, c.repeated), c.result)
            << c.oldPassword << " " << c.newPassword << " " << c.repeated;
}

TEST(PasswordRuleTest, ErrorTexts) {
    // The lookup ignores the section and returns an empty text for a key it does not know. That
    // empty result is what makes PasswordErrorText fall back to the general text.
    auto text = [](const char*, const char* key) -> std::wstring {
        if (std::string(key) == "Z1201") return L"Wrong old password";
        if (std::string(key) == "ZBaseCode") return L"Error (%d)";
        return std::wstring();
    };
    // The sign of the code is dropped before the key is built, so 1201 and -1201 both look up
    // "Z1201". For -1003 the key "Z1003" has no text, and "ZBaseCode" is filled with 1003.
    EXPECT_EQ(PasswordErrorText(text, 1201), L"Wrong old password");
    EXPECT_EQ(PasswordErrorText(text, -1201), L"Wrong old password");
    EXPECT_EQ(PasswordErrorText(text, -1003), L"Error (1003)");
}

// The account is shared between the simulator's handler and the test, so the test can look at the
// password the server side holds after each request, not only at the returned code.
TEST(PasswordChangeTest, AgainstTheSimulator) {
    cmssim::CmsSimulator sim;
    auto account = std::make_shared<cmssim::SimPasswordAccount>("session-1", "old_pw1");
    // The handler is installed before the simulator starts, and the port is asked for only after a
    // successful start, when Connect needs it.
    cmssim::InstallPasswordHandler(sim, account);
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    IZevoCommand* command = ZevoCreateCommand();
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
    IZXmlParser* parser = ZevoCreateParser();

    struct Case {
        const char* session;
        const char* oldPassword;
        const char* newPassword;
        int result;
        const char* afterwards;  // the account's password
    };
    // The rows run in order on one account. The two refused rows leave "old_pw1" in place, the
    // third changes it, and the fourth therefore gives "new_pw1" as the old password. Its new
    // password "x" still reaches the simulator, so SendModifyUserPassword does not apply the local
    // rule; callers have to run CheckPasswordEntries first.
    const Case cases[] = {
        {"session-1", "wrong_1", "new_pw1", account->wrongOldCode, "old_pw1"},
        {"session-9", "old_pw1", "new_pw1", account->unknownSessionCode, "old_pw1"},
        {"session-1", "old_pw1", "new_pw1", 0, "new_pw1"},
        {"session-1", "new_pw1", "x", account->badNewCode, "new_pw1"},
    };
    for (const Case& c : cases) {
        // Clearing the list first makes the count below cover this row's request alone, so a
        // repeated send would show up as 2.
        sim.ClearRequests();
        EXPECT_EQ(SendModifyUserPassword(command, parser, c.session, c.oldPassword, c.newPassword), c.result)
            << c.oldPassword << "->" << c.newPassword;
        EXPECT_EQ(account->Password(), c.afterwards);
        const auto requests = sim.RequestsOfType("CuModifyUserPwd");
        ASSERT_EQ(requests.size(), 1u) << "the password is sent once";
        // An absent field is read as an empty text, so it fails the comparison instead of
        // throwing.
        EXPECT_EQ(requests[0].message.Field("sessionId").value_or(""), c.session);
        EXPECT_EQ(requests[0].message.Field("oldPassword").value_or(""), c.oldPassword);
        EXPECT_EQ(requests[0].message.Field("newPassword").value_or(""), c.newPassword);
    }

    // A CMS that does not answer is a failure, never a success.
    sim.SetSilent(true);
    // Any nonzero result will do here, since the row only has to be told apart from the 0 of an
    // accepted change.
    EXPECT_NE(SendModifyUserPassword(command, parser, "session-1", "new_pw1", "third_pw"), 0);
    sim.SetSilent(false);
    // The account still has the password of the third row, so "third_pw" was not taken over.
    EXPECT_EQ(account->Password(), "new_pw1");

    // Everything is given up in the reverse order of its creation: parser, command, then the
    // simulator the command was connected to.
    parser->Release();
    command->Release();
    sim.Stop();
}

// The debug copy is written below XDG_STATE_HOME, so the test points that variable at a folder of
// its own, saves one request there and searches the resulting file for the values that must not
// appear.
TEST(PasswordChangeTest, DebugCopiesBlankBothPasswords) {
    char state[] = "/tmp/zevo-state-XXXXXX";
    ASSERT_NE(::mkdtemp(state), nullptr);
    const std::string folder = std::string(state) + "/zevo/test_status";
    // With -p, the mode given to mkdir applies only to the last folder, so the zevo folder above
    // it gets its 700 from a separate chmod.
    ASSERT_EQ(std::system(("mkdir -p -m 700 '" + folder + "' && chmod 700 '" + state + "/zevo'").c_str()), 0);
    const char* saved = std::getenv("XDG_STATE_HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards the pointer serves only to tell whether the variable was set at all.
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_STATE_HOME", state, 1);

    IZXmlParser* parser = ZevoCreateParser();
    IZXmlDocument* request = nullptr;
    // CreateMessage returns the root element and hands the document out through its first
    // argument. The document is what gets saved and released.
    IZXmlElement* root = parser->CreateMessage(&request, "CuModifyUserPwd");
    parser->AddChildText(root, "sessionId", "session-1");
    parser->AddChildText(root, "oldPassword", "old_secret1");
    parser->AddChildText(root, "newPassword", "new_secret2");
    SaveCmsDebugCopy(request, "CuModifyUserPwd_S.xml");
    request->Release();
    parser->Release();

    std::ifstream file(folder + "/CuModifyUserPwd_S.xml");
    std::stringstream content;
    content << file.rdbuf();
    // This check has to accompany the ones below: if the file were missing, the content would be
    // empty and each search for a secret would pass without proving anything.
    EXPECT_NE(content.str().find("CuModifyUserPwd"), std::string::npos) << "the copy was written";
    EXPECT_EQ(content.str().find("old_secret1"), std::string::npos) << content.str();
    EXPECT_EQ(content.str().find("new_secret2"), std::string::npos) << content.str();
    // The session id is left out of the copy as well, not just the two passwords.
    EXPECT_EQ(content.str().find("session-1"), std::string::npos) << content.str();

    // The environment belongs to the whole test process, so the variable is put back for later
    // tests, or removed if it was not set before.
    if (saved)
        ::setenv("XDG_STATE_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    std::system((std::string("rm -rf '") + state + "'").c_str());
}
