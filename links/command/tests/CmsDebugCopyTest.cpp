// Debug copies blank every element and attribute whose name names a secret, and
// every URL that carries a password.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "command/CmsDebugCopy.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

namespace {

TEST(CmsDebugCopyTest, SecretNamesAreFoundInAnyCaseAnywhereInTheName) {
    const struct {
        const char* name;
        bool secret;
    } cases[] = {
        {"password", true}, {"Password", true},    {"userPassword", true}, {"OLDPASSWORD", true},
        {"passwd", true},   {"adminPasswd", true}, {"pwd", true},          {"devicePwd", true},
        {"PWD2", true},     {"sessionid", true},   {"SessionID", true},    {"clientSessionId", true},
        {"session", false}, {"username", false},   {"pass", false},        {"id", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSecretFieldName(c.name), c.secret) << c.name;
    EXPECT_FALSE(IsSecretFieldName(nullptr));
}

TEST(CmsDebugCopyTest, ACopyHoldsNoSecretInElementsOrAttributes) {
    char pattern[] = "/tmp/zevo-debugcopy-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string state = pattern;
    const std::string folder = state + "/zevo/test_status/";
    ASSERT_EQ(::mkdir((state + "/zevo").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);

    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    ZXmlPtr<IZXmlDocument> message(parser->CreateDocument());
    ASSERT_EQ(message->Parse("<message type=\"Login\" SessionId=\"s-41\">"
                             "<user name=\"op\" userPwd=\"p-42\"><DevicePassword>p-43</DevicePassword></user>"
                             "<adminPASSWD><old>p-44</old><new>p-45</new></adminPASSWD>"
                             "<sessionID>s-46</sessionID><note>kept</note>"
                             "<url>rtsp://op:p-47@10.0.0.1/live</url><url>rtsp://10.0.0.1/live;pwd=p-48</url>"
                             "<url>rtsp://10.0.0.1/live?user=op&amp;password=p-49</url>"
                             "<url>rtsp://10.0.0.1/live?channel=2</url></message>"),
              0);
    SaveCmsDebugCopy(message.get(), "Login_S.xml");

    std::ifstream file(folder + "Login_S.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string copy = text.str();
    EXPECT_NE(copy.find("<note>kept</note>"), std::string::npos) << copy;
    EXPECT_NE(copy.find("name=\"op\""), std::string::npos) << copy;
    EXPECT_NE(copy.find("<url>rtsp://10.0.0.1/live?channel=2</url>"), std::string::npos) << copy;
    for (const char* secret : {"s-41", "p-42", "p-43", "p-44", "p-45", "s-46", "p-47", "p-48", "p-49"}) {
        EXPECT_EQ(copy.find(secret), std::string::npos) << secret << " in " << copy;
    }
    // The original is untouched.
    EXPECT_STREQ(message->FirstChildElement("message")->GetAttribute("SessionId"), "s-41");

    ::unsetenv("XDG_STATE_HOME");
    std::system(("rm -rf " + state).c_str());
}

}  // namespace
