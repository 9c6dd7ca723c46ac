// The language object: one per process, texts by section and key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "language/CZLanguage.h"
#include "language/IZLanguage.h"
#include "tests/support/ResidentMemory.h"
#include "xml/ZXmlPtr.h"

namespace {

// The process id in the folder name keeps test processes running side by side from overwriting
// each other's files.
std::string WriteLanguageFile(const std::string& fileName, const std::string& content) {
    const std::string folder = std::string(ZEVO_ARTIFACT_DIR) + "/language-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test loads it.
    std::ofstream(folder + fileName, std::ios::binary) << content;
    return folder + fileName;
}

// "same" stands in two sections to show that lookups go by section, <blank /> has no text, and the
// second culogin is dropped whole because the first section of a name wins.
const char kFirstFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<texts>\n"
    "    <public>\n"
    "        <p_OK>确定</p_OK>\n"
    "        <same>public one</same>\n"
    "        <blank />\n"
    "    </public>\n"
    "    <culogin>\n"
    "        <same>culogin one</same>\n"
    "        <only_first>gone after a reload</only_first>\n"
    "    </culogin>\n"
    "    <culogin>\n"
    "        <hidden>a repeated section is not read</hidden>\n"
    "    </culogin>\n"
    "</texts>\n";

TEST(Language, OneObjectPerProcessWithAReferenceCount) {
    ZXmlPtr<IZLanguage> shell(ZevoCreateLanguage());
    ASSERT_NE(shell, nullptr);
    // This holds only if no earlier test in the process kept a reference; each one lets go of its
    // own at its end, so the next starts with an empty table.
    EXPECT_EQ(shell->GetTextA("public", "p_OK"), "");  // nothing loaded yet
    EXPECT_EQ(shell->GetText(L"public", L"p_OK"), L"");

    IZLanguage* plugin = ZevoCreateLanguage();
    EXPECT_EQ(plugin, shell.get());
    ASSERT_EQ(shell->Load(WriteLanguageFile("first.xml", kFirstFile).c_str(), FALSE), 0);
    // The count goes from 2 to 1. The plugin's reference is a bare pointer and has to be released
    // by hand, while the shell's is released by its ZXmlPtr.
    plugin->Release();
    EXPECT_EQ(shell->GetText(L"public", L"p_OK"), L"确定");  // still alive for the shell
}

TEST(Language, TextsAreFoundOnlyWhereTheyStand) {
    ZXmlPtr<IZLanguage> language(ZevoCreateLanguage());
    ASSERT_EQ(language->Load(WriteLanguageFile("first.xml", kFirstFile).c_str(), FALSE), 0);

    EXPECT_EQ(language->GetTextA("public", "p_OK"), "\xE7\xA1\xAE\xE5\xAE\x9A");  // UTF-8 bytes as stored
    // The same two characters after conversion: E7 A1 AE is U+786E and E5 AE 9A is U+5B9A.
    EXPECT_EQ(language->GetText(L"public", L"p_OK"), L"\x786E\x5B9A");
    EXPECT_EQ(language->GetTextA("public", "same"), "public one");
    EXPECT_EQ(language->GetTextA("culogin", "same"), "culogin one");
    // An element without text is stored as an empty string, so a caller cannot tell it from a
    // missing key.
    EXPECT_EQ(language->GetTextA("public", "blank"), "");
    EXPECT_EQ(language->GetTextA("public", "missing"), "");
    EXPECT_EQ(language->GetTextA("missing", "p_OK"), "");
    EXPECT_EQ(language->GetTextA("culogin", "hidden"), "");
    EXPECT_EQ(language->GetTextA(nullptr, "p_OK"), "");
    EXPECT_EQ(language->GetText(L"public", nullptr), L"");

    // The forms that fill a string of the caller's.
    std::string narrow;
    std::wstring wide;
    EXPECT_EQ(language->GetTextA(narrow, "public", "same"), "public one");
    EXPECT_EQ(language->GetText(wide, L"culogin", L"same"), L"culogin one");
    EXPECT_EQ(wide, L"culogin one");
}

TEST(Language, AReloadReplacesTheTextsAndAFailedLoadLeavesNone) {
    ZXmlPtr<IZLanguage> language(ZevoCreateLanguage());
    ASSERT_EQ(language->Load(WriteLanguageFile("first.xml", kFirstFile).c_str(), FALSE), 0);
    const std::string second = WriteLanguageFile("second.xml", "<t><culogin><same>second</same></culogin></t>");
    ASSERT_EQ(language->Load(second.c_str(), TRUE), 0);
    EXPECT_EQ(language->GetTextA("culogin", "same"), "second");
    EXPECT_EQ(language->GetTextA("culogin", "only_first"), "");

    // Load swaps in its new table whatever the outcome, and after a parse error that table is
    // empty, so the texts of second.xml go too.
    EXPECT_EQ(language->Load(WriteLanguageFile("broken.xml", "<t><culogin>").c_str(), FALSE), -1);
    EXPECT_EQ(language->GetTextA("culogin", "same"), "");
    // A file that cannot be opened passes the size check and fails in the parser; the null path
    // below is turned away before either.
    EXPECT_EQ(language->Load((second + ".missing").c_str(), FALSE), -1);
    EXPECT_EQ(language->Load(nullptr, FALSE), -1);
    ASSERT_EQ(language->Load(second.c_str(), FALSE), 0);
    EXPECT_EQ(language->GetTextA("culogin", "same"), "second");
}

TEST(Language, TheLastReleaseEndsTheObject) {
    {
        // This is the only reference, so the end of the block brings the count to 0 and deletes
        // the object. The next call has to make a new one, which knows none of these texts.
        ZXmlPtr<IZLanguage> language(ZevoCreateLanguage());
        ASSERT_EQ(language->Load(WriteLanguageFile("first.xml", kFirstFile).c_str(), FALSE), 0);
    }
    ZXmlPtr<IZLanguage> fresh(ZevoCreateLanguage());
    EXPECT_EQ(fresh->GetTextA("public", "same"), "");
}

// Worker threads (the resource monitor, stream sessions) look texts up while
// the login dialog switches the language.
TEST(Language, LookupsFromOtherThreadsWhileTheLanguageChanges) {
    ZXmlPtr<IZLanguage> language(ZevoCreateLanguage());
    const std::string first = WriteLanguageFile("first.xml", kFirstFile);
    const std::string second = WriteLanguageFile("second.xml", "<t><public><same>second</same></public></t>");
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                std::string text = language->GetTextA("public", "same");
                // The readers start before the first load, so an empty text is allowed. After that
                // the table is exchanged in one step under the lock, and a lookup sees one file or
                // the other.
                EXPECT_TRUE(text == "public one" || text == "second" || text.empty()) << text;
                // Only first.xml has this key, so the lookup goes back and forth between found and
                // missing; it is here to run the wide path at the same time.
                language->GetText(L"public", L"p_OK");
            }
        });
    }
    // The last round is i = 49, which is odd, so second.xml is what remains for the check after
    // the threads have ended.
    for (int i = 0; i < 50; ++i) language->Load((i % 2 == 0 ? first : second).c_str(), TRUE);
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(language->GetTextA("public", "same"), "second");
}

TEST(Language, AFileOfMillionsOfElementsIsRefusedWithoutHoldingItsTreeOrTexts) {
    ZXmlPtr<IZLanguage> language(ZevoCreateLanguage());
    ASSERT_EQ(language->Load(WriteLanguageFile("first.xml", kFirstFile).c_str(), FALSE), 0);
    std::string path;
    {
        // Just under 16 MB: 1.4 million keys, each a text of its own.
        std::string content = "<texts><s>";
        // Seven-digit numbers make every element 11 bytes, so 1.4 million of them take 15.4
        // million bytes, below the 16,777,216 asserted next.
        for (int i = 1000000; i < 2400000; ++i) content += "<k" + std::to_string(i) + "/>";
        content += "</s></texts>";
        ASSERT_LT(content.size(), size_t{16} << 20);
        path = WriteLanguageFile("huge.xml", content);
    }
    // Taken after the block above has freed the string the file was built from.
    const size_t before = ResidentBytes();
    EXPECT_EQ(language->Load(path.c_str(), FALSE), -1);
    const size_t after = ResidentBytes();
    EXPECT_EQ(language->GetTextA("public", "p_OK"), "") << "a failed load leaves no texts";
    // Its 16 MB are read once to be measured; the tree (hundreds of megabytes)
    // is never made, nor are its texts kept.
    EXPECT_LT(after - std::min(after, before), size_t{64} << 20) << "bytes still held after the load";
}

TEST(Language, NoMoreTextsThanTheBoundAreKept) {
    const size_t keys = CZLanguage::kMaxTexts + 500;
    std::string content = "<texts><s>";
    for (size_t i = 0; i < keys; ++i) content += "<k" + std::to_string(i) + ">x</k" + std::to_string(i) + ">";
    content += "</s></texts>";
    ZXmlPtr<IZLanguage> language(ZevoCreateLanguage());
    // Reaching the bound is not a failure: the load still returns 0 and keeps what it has read so
    // far.
    ASSERT_EQ(language->Load(WriteLanguageFile("many.xml", content).c_str(), FALSE), 0);
    EXPECT_EQ(language->GetTextA("s", "k0"), "x");
    // Keys count from 0, so k65535 is the last of the 65536 kept and k65536 the first left out.
    EXPECT_EQ(language->GetTextA("s", ("k" + std::to_string(CZLanguage::kMaxTexts - 1)).c_str()), "x");
    EXPECT_EQ(language->GetTextA("s", ("k" + std::to_string(CZLanguage::kMaxTexts)).c_str()), "");
}

}  // namespace
