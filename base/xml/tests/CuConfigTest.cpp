// The settings file: shared and private objects, files that are missing,
// broken or cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "XmlTestSupport.h"
#include "tests/support/InstallFolder.h"

namespace {

namespace fs = std::filesystem;

// Settings are loaded by bare file name and land in the installation's tav/config/ folder, so the
// tests pass name to Load and look at the same file through path. SetUp creates the folder but not
// the file; a test that needs one writes it itself.
class CuConfigTest : public ::testing::Test {
protected:
    ZXmlPtr<IZXmlParser> parser{ZevoCreateParser()};
    std::string name;  // a file of this test only, in tav/config/ of the (temporary) installation
    std::string path;

    void SetUp() override {
        static int counter = 0;
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the tests within one process apart.
        name = "test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".xml";
        const std::string folder = InstallFolder() + "tav/config/";
        fs::create_directories(folder);
        path = folder + name;
    }
    void TearDown() override {
        std::error_code ignored;
        // remove_all is needed because one test puts a folder at this path. The error code
        // overloads do not throw when there is nothing to remove.
        fs::remove_all(path, ignored);
        fs::remove(path + ".bad", ignored);
    }
};

TEST_F(CuConfigTest, AMissingFileIsCreatedOnTheFirstValue) {
    ZXmlPtr<ICuConfig> config(parser->CreateConfig());
    // The load fails because there is no file, yet it ties the object to the name; without that
    // the first SetValue would have nowhere to write.
    EXPECT_EQ(config->Load(name.c_str()), -1);
    EXPECT_EQ(config->GetValue("culogin", "login_lang"), nullptr);
    EXPECT_EQ(config->SetValue("culogin", "login_lang", "1"), 0);
    EXPECT_EQ(config->SetValue("realtime", "auto_login", "0"), 0);
    // Setting a key again replaces its text in place, so culogin stays ahead of realtime and
    // login_lang appears once in the file.
    EXPECT_EQ(config->SetValue("culogin", "login_lang", "0"), 0);
    EXPECT_EQ(config->SetValue("culogin", "empty", nullptr), 0);
    EXPECT_EQ(ReadFileBytes(path),
              "<CU>\n"
              "    <culogin>\n"
              "        <login_lang>0</login_lang>\n"
              "        <empty></empty>\n"
              "    </culogin>\n"
              "    <realtime>\n"
              "        <auto_login>0</auto_login>\n"
              "    </realtime>\n"
              "</CU>\n");
    EXPECT_EQ(XmllintComplaint(path), "");
    // A stored null value reads back as empty text, which keeps it apart from a missing key or
    // section, where the result is null.
    EXPECT_STREQ(config->GetValue("culogin", "empty"), "");
    EXPECT_EQ(config->GetValue("culogin", "missing"), nullptr);
    EXPECT_EQ(config->GetValue("missing", "login_lang"), nullptr);
    EXPECT_EQ(CountTemporaryFiles(fs::path(path).parent_path().string()), 0);
}

TEST_F(CuConfigTest, ValuesRoundTripThroughTheFile) {
    const char* values[] = {"C:\\录像\\", "a<b>&\"c'", "  spaced  ", "192.168.1.10"};
    {
        // The inner scope releases the writing object before the second one loads, so the values
        // compared below come from the file.
        ZXmlPtr<ICuConfig> config(parser->CreateConfig());
        config->Load(name.c_str());
        int i = 0;
        for (const char* value : values) {
            ASSERT_EQ(config->SetValue("realtime", ("key" + std::to_string(i++)).c_str(), value), 0);
        }
    }
    EXPECT_EQ(XmllintComplaint(path), "");
    ZXmlPtr<ICuConfig> again(parser->CreateConfig());
    ASSERT_EQ(again->Load(name.c_str()), 0);
    int i = 0;
    for (const char* value : values) {
        EXPECT_STREQ(again->GetValue("realtime", ("key" + std::to_string(i++)).c_str()), value);
    }
}

TEST_F(CuConfigTest, TheSharedObjectIsLoadedOnceAndSeenByAll) {
    // Each GetConfig call needs its own Release. These two pointers stay raw because the test has
    // to time the releases itself.
    ICuConfig* first = parser->GetConfig();
    ZXmlPtr<IZXmlParser> otherParser(ZevoCreateParser());
    ICuConfig* second = otherParser->GetConfig();
    ASSERT_EQ(first, second);

    WriteFileBytes(path, "<CU><culogin><login_lang>1</login_lang></culogin></CU>");
    EXPECT_EQ(first->Load(name.c_str()), 0);
    EXPECT_EQ(second->Load("some-other-file.xml"), 0);  // keeps the first file
    EXPECT_STREQ(second->GetValue("culogin", "login_lang"), "1");
    EXPECT_EQ(first->SetValue("culogin", "login_lang", "0"), 0);
    EXPECT_STREQ(second->GetValue("culogin", "login_lang"), "0");

    // A private object coming and going leaves the shared one in place.
    ZXmlPtr<ICuConfig> own(parser->CreateConfig());
    own->Load(name.c_str());
    own.reset();
    EXPECT_STREQ(first->GetValue("culogin", "login_lang"), "0");

    // One of the two holds is still open, so the object and its value must survive this release.
    first->Release();
    EXPECT_STREQ(second->GetValue("culogin", "login_lang"), "0");
    second->Release();
    // The last release ends the shared object; the next one starts unbound.
    ZXmlPtr<ICuConfig> fresh(parser->GetConfig());
    EXPECT_EQ(fresh->GetValue("culogin", "login_lang"), nullptr);
    EXPECT_EQ(fresh->SetValue("culogin", "login_lang", "1"), -1);  // no file yet
}

TEST_F(CuConfigTest, APrivateObjectReloadsItsOwnFile) {
    ZXmlPtr<ICuConfig> config(parser->CreateConfig());
    WriteFileBytes(path, "<CU><s><k>1</k></s></CU>");
    ASSERT_EQ(config->Load(name.c_str()), 0);
    WriteFileBytes(path, "<CU><s><k>2</k></s></CU>");
    // An object that already has a file ignores the new name but reads its file again, so the
    // value goes from 1 to 2. A null name fails even then.
    ASSERT_EQ(config->Load("ignored.xml"), 0);
    EXPECT_STREQ(config->GetValue("s", "k"), "2");
    EXPECT_EQ(config->Load(nullptr), -1);
}

TEST_F(CuConfigTest, ARootWithAnotherNameIsUsedAsItIs) {
    WriteFileBytes(path, "<?xml version=\"1.0\"?>\n<Settings><s><k>v</k></s></Settings>\n");
    ZXmlPtr<ICuConfig> config(parser->CreateConfig());
    ASSERT_EQ(config->Load(name.c_str()), 0);
    EXPECT_STREQ(config->GetValue("s", "k"), "v");
    // The new key joins the existing section, and the declaration and the root name are written
    // back; no CU root is added.
    ASSERT_EQ(config->SetValue("s", "k2", "w"), 0);
    EXPECT_EQ(ReadFileBytes(path),
              "<?xml version=\"1.0\" ?>\n<Settings>\n    <s>\n        <k>v</k>\n        <k2>w</k2>\n"
              "    </s>\n</Settings>\n");
}

TEST_F(CuConfigTest, ABrokenFileIsKeptAsideBeforeItIsReplaced) {
    const std::string broken = "<CU><culogin><login_lang>1</login_lang></culogin>\n<!-- cut off";
    WriteFileBytes(path, broken);
    ZXmlPtr<ICuConfig> config(parser->CreateConfig());
    // The comment in the file never ends, so the whole text is refused: even the complete
    // login_lang ahead of it is not taken over.
    EXPECT_EQ(config->Load(name.c_str()), -1);
    EXPECT_EQ(config->GetValue("culogin", "login_lang"), nullptr);
    // The damaged bytes must reach the .bad file before this save overwrites them.
    ASSERT_EQ(config->SetValue("culogin", "login_lang", "0"), 0);
    EXPECT_EQ(ReadFileBytes(path + ".bad"), broken);
    EXPECT_STREQ(config->GetValue("culogin", "login_lang"), "0");
    EXPECT_EQ(XmllintComplaint(path), "");

    // Only the unreadable original is kept: a second save does not touch the copy.
    ASSERT_EQ(config->SetValue("culogin", "login_lang", "1"), 0);
    // Copying again would have put the first save's readable file in place of the damaged bytes.
    EXPECT_EQ(ReadFileBytes(path + ".bad"), broken);
}

TEST_F(CuConfigTest, AValueThatCannotBeSavedStaysInMemory) {
    ZXmlPtr<ICuConfig> config(parser->CreateConfig());
    config->Load(name.c_str());
    fs::create_directories(path + "/in-the-way");  // the file's place is taken by a folder
    EXPECT_EQ(config->SetValue("s", "first", "1"), -1);
    EXPECT_STREQ(config->GetValue("s", "first"), "1");
    fs::remove_all(path);
    // The whole tree is written, not just the new key, so this save also brings the first value to
    // disk.
    EXPECT_EQ(config->SetValue("s", "second", "2"), 0);
    EXPECT_EQ(ReadFileBytes(path),
              "<CU>\n    <s>\n        <first>1</first>\n        <second>2</second>\n    </s>\n</CU>\n");
}

TEST_F(CuConfigTest, AnUnloadedObjectHasNoFileToWrite) {
    ZXmlPtr<ICuConfig> config(parser->CreateConfig());
    EXPECT_EQ(config->GetValue("s", "k"), nullptr);
    // Here too -1 means not saved, not rejected: the value can be read afterwards.
    EXPECT_EQ(config->SetValue("s", "k", "v"), -1);
    EXPECT_STREQ(config->GetValue("s", "k"), "v");
    EXPECT_EQ(config->SetValue(nullptr, "k", "v"), -1);
    EXPECT_EQ(config->GetValue("s", nullptr), nullptr);
}

// The default file of the repository (the installed copy may have been changed
// by running programs), read through a copy beside the library.
TEST_F(CuConfigTest, TheDefaultFileHoldsTheDefaults) {
    const std::string source = std::string(ZEVO_SOURCE_DIR) + "/resources/config/cu_config.xml";
    EXPECT_EQ(XmllintComplaint(source), "");
    WriteFileBytes(path, ReadFileBytes(source));
    ZXmlPtr<ICuConfig> config(parser->CreateConfig());
    ASSERT_EQ(config->Load(name.c_str()), 0);
    EXPECT_STREQ(config->GetValue("culogin", "login_lang"), "0");
    EXPECT_STREQ(config->GetValue("realtime", "auto_login"), "0");
    EXPECT_STREQ(config->GetValue("realtime", "nonaction_lock"), "1");
    EXPECT_STREQ(config->GetValue("realtime", "nonaction_minute"), "5");
}

}  // namespace
