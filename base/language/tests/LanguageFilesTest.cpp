// The installed language files: both parse, both hold the same sections and
// keys, formats take the same arguments, and the keys the client shell looks up
// are there.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "language/IZLanguage.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

namespace {

using Texts = std::map<std::string, std::map<std::string, std::string>>;

std::string LanguageFile(const char* name) { return std::string(ZEVO_BIN_DIR) + "/tav/language/" + name; }

// Parses the file directly rather than through the language object, which skips repeated sections
// and keys without a word; here they are reported. Names and texts are copied into the map, so the
// result outlives the document.
Texts ReadTexts(const std::string& path) {
    Texts texts;
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    if (document->LoadFile(path.c_str()) != 0) {
        ADD_FAILURE() << document->GetErrorText();
        return texts;
    }
    IZXmlElement* root = document->FirstChildElement(nullptr);
    for (IZXmlElement* section = root->FirstChildElement(nullptr); section != nullptr;
         section = section->NextSiblingElement()) {
        // The count must be taken before texts[...] below creates the entry, or every section
        // would look repeated.
        EXPECT_EQ(texts.count(section->GetName()), 0u) << path << ": section repeated: " << section->GetName();
        // For a repeated section this is the entry already there, so the keys of both end up
        // together and stay open to the comparison.
        auto& keys = texts[section->GetName()];
        for (IZXmlElement* key = section->FirstChildElement(nullptr); key != nullptr; key = key->NextSiblingElement()) {
            EXPECT_EQ(keys.count(key->GetName()), 0u) << path << ": key repeated: " << key->GetName();
            keys[key->GetName()] = key->GetText(nullptr);
        }
    }
    return texts;
}

// The printf conversions of a text in order ("%d", "%s", ...; "%%" is none).
std::string Conversions(const std::string& text) {
    std::string found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        while (j < text.size() && std::string("-+ #0123456789.lhI").find(text[j]) != std::string::npos) ++j;
        // A percent sign with nothing but flags after it reaches the end of the text and adds
        // nothing. A space is a printf flag, so "100% done" does yield "% d".
        if (j < text.size() && text[j] != '%') found += text.substr(i, j - i + 1) + " ";
        // Moving to j steps over the second sign of "%%", which would otherwise start a conversion
        // of its own: in "50%% %d" only "%d" is found.
        i = j;
    }
    return found;
}

// Looks in one direction only: a key that just `to` holds goes unnoticed, and only the texts of
// `from` are checked for being empty. The caller therefore runs it twice with the files exchanged.
void ExpectSameKeysAndFormats(const Texts& from, const Texts& to, const char* fromName, const char* toName) {
    for (const auto& [section, keys] : from) {
        auto other = to.find(section);
        if (other == to.end()) {
            ADD_FAILURE() << "section \"" << section << "\" of " << fromName << " is missing in " << toName;
            continue;
        }
        for (const auto& [key, text] : keys) {
            auto match = other->second.find(key);
            if (match == other->second.end()) {
                ADD_FAILURE() << section << "/" << key << " of " << fromName << " is missing in " << toName;
                continue;
            }
            EXPECT_FALSE(text.empty()) << fromName << ": " << section << "/" << key << " has no text";
            // The order matters as well as the set, because values are handed to the placeholders
            // by position.
            EXPECT_EQ(Conversions(text), Conversions(match->second))
                << section << "/" << key << " takes other arguments in " << fromName << " than in " << toName;
        }
    }
}

TEST(LanguageFiles, BothLanguagesHoldTheSameKeysAndFormats) {
    const Texts english = ReadTexts(LanguageFile("culanguage_en.xml"));
    const Texts chinese = ReadTexts(LanguageFile("culanguage_cn.xml"));
    // An empty map means the file did not load or holds no sections; going on would only report
    // each Chinese section as missing.
    ASSERT_FALSE(english.empty());
    ExpectSameKeysAndFormats(english, chinese, "culanguage_en.xml", "culanguage_cn.xml");
    ExpectSameKeysAndFormats(chinese, english, "culanguage_cn.xml", "culanguage_en.xml");
    EXPECT_EQ(english.at("culogin").at("version"), chinese.at("culogin").at("version"));
}

TEST(LanguageFiles, TheShellFindsItsTextsInBothLanguages) {
    // Pairs of section and key. A key has to be found under its own section: "rttable" is listed
    // for several of them, and each is a separate text.
    const std::vector<std::pair<const char*, const char*>> needed = {
        {"public", "p_OK"},
        {"public", "p_cancel"},
        {"public", "p_use"},
        {"public", "p_prompt"},
        {"public", "p_offline"},
        {"public", "p_dev_online"},
        {"public", "p_dev_offline"},
        {"public", "jstream_inti_err"},
        {"public", "system_exit"},
        {"public", "sys_info"},
        {"culogin", "title"},
        {"culogin", "lan"},
        {"culogin", "cms"},
        {"culogin", "user"},
        {"culogin", "port"},
        {"culogin", "pwd"},
        {"culogin", "copyright"},
        {"culogin", "ok"},
        {"culogin", "exit"},
        {"culogin", "login_wait"},
        {"culogin", "version"},
        {"culogin", "user_deleted"},
        {"culogin", "user_modified"},
        {"culogin", "group_deleted"},
        {"culogin", "group_modified"},
        {"culogin", "notify_tip"},
        {"culogin", "cur_user"},
        {"culogin", "ipsan_online"},
        {"culogin", "ipsan_offline"},
        {"realtime", "rttable"},
        {"history", "rttable"},
        {"history", "storesvr"},
        {"alarm", "rttable"},
        {"EMap", "rttable"},
        {"TVWall", "rttable"},
        {"DevStatus", "rttable"},
        {"Grazefield", "rttable"},
        {"msg", "msg_svr_offline"},
        {"Zerrcode", "Z296"},
        {"Zerrcode", "Z319"},
        {"Zerrcode", "Z1001"},
        {"Zerrcode", "ZUnknown"},
        {"Zerrcode", "ZBaseCode"},
    };
    ZXmlPtr<IZLanguage> language(ZevoCreateLanguage());
    for (const char* file : {"culanguage_en.xml", "culanguage_cn.xml"}) {
        // Each load replaces the whole table, so a text missing from the second file cannot be
        // covered by one from the first.
        ASSERT_EQ(language->Load(LanguageFile(file).c_str(), TRUE), 0) << file;
        for (const auto& [section, key] : needed) {
            // The names are plain ASCII, so copying them character by character into a wide string
            // is a full conversion. An absent key and an empty text both come back as L"" and fail
            // alike.
            EXPECT_NE(language->GetText(std::wstring(section, section + std::strlen(section)).c_str(),
                                        std::wstring(key, key + std::strlen(key)).c_str()),
                      L"")
                << file << ": " << section << "/" << key;
        }
    }
    // The client version is a hexadecimal number, one byte per part.
    EXPECT_EQ(std::stoul(language->GetTextA("culogin", "version"), nullptr, 16), 0x01000000u);
}

}  // namespace
