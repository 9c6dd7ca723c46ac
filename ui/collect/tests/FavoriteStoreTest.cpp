// The favourites store reading files it did not write: broken, truncated,
// oversized and odd files never break it, and what it writes back stays a
// well-formed file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "collect/models/CFavoriteStore.h"
#include "common/StringUtil.h"

namespace {

// Gives each test a new folder of its own, so the files of one run can't be read by another.
class FavoriteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/zevo-favourites-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/cu_favoritecfg.xml";
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so the file goes first. A test that leaves another
        // file there has to delete it itself.
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
    std::string Read() {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Writes the nine fields that make an element complete. Values go in without escaping, so
    // callers must pass text free of XML's special characters.
    static std::string Fields(const std::string& index, int type, const std::string& typeId, const std::string& name) {
        return "<indexID>" + index + "</indexID><type>" + std::to_string(type) +
               "</type><typeAttr>0</typeAttr><typeID>" + typeId + "</typeID><domainID>1</domainID><name>" + name +
               "</name><domainPath/><videoPathID/><videoPathName/>";
    }

    std::string folder;
    std::string path;
};

TEST_F(FavoriteStoreTest, OddFilesLeaveAWorkingStore) {
    const std::string longName(300, 'n');
    std::string chinese;
    // Each of these characters takes three bytes in UTF-8, which makes 120 bytes in all, well over
    // the 63 a stored name can hold.
    for (int i = 0; i < 40; ++i) chinese += "收";
    const std::string whole = "<message type=\"LocalFavoriteInfo\"><FAVI00000001>" +
                              Fields("FAVI00000001", 48, "", "root") + "<devList><DEVIA>" +
                              Fields("DEVIA", 32, "A", longName) + "</DEVIA><DEVIB>" +
                              Fields("DEVIB", 32, "B", chinese) + "</DEVIB></devList></FAVI00000001></message>";
    struct Case {
        const char* label;
        std::string text;
        size_t devices;
    };
    // The last number is how many devices must survive. Half a file yields none, and neither does
    // a foreign top element, but a root that lacks its own fields still hands over its device.
    const Case cases[] = {
        {"empty", "", 0},
        {"not XML", "this is not a favourites file", 0},
        {"truncated", whole.substr(0, whole.size() / 2), 0},
        {"other root element",
         "<favourites><FAVI00000001>" + Fields("FAVI00000001", 48, "", "r") + "</FAVI00000001></favourites>", 0},
        {"root without fields",
         "<message><FAVI00000001><devList><DEVIA>" + Fields("DEVIA", 32, "A", "a") +
             "</DEVIA></devList></FAVI00000001></message>",
         1},
        {"whole", whole, 2},
    };
    for (const Case& c : cases) {
        // Replaces what the store of the previous round wrote. The temporary stream closes at the
        // end of the statement, so Load sees the whole text.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        CFavoriteStore store;
        store.Load(path, "admin");
        ASSERT_NE(store.Root(), nullptr) << c.label;
        size_t devices = 0;
        for (const FavoriteNode* device = store.Root()->firstChild; device; device = device->next) {
            ++devices;
            EXPECT_LE(std::strlen(device->item.name), 63u) << c.label;
        }
        EXPECT_EQ(devices, c.devices) << c.label;
        FavoriteItem item{};
        CopyTextToField(item.indexID, sizeof item.indexID, "DEVIZ");
        item.type = kFavoriteDevice;
        CopyTextToField(item.typeID, sizeof item.typeID, "Z");
        CFavoriteStore::AddResult result;
        // Adding a favourite after each odd file shows that the store can still be changed and
        // still writes its file; result is only needed for the call.
        EXPECT_NE(store.Add(item, result), nullptr) << c.label;
        EXPECT_NE(Read().find("<DEVIZ>"), std::string::npos) << c.label;
    }
    // The Chinese name is cut at 63 bytes without splitting a character.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    CFavoriteStore store;
    store.Load(path, "admin");
    const FavoriteNode* b = store.FindByTypeId("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::strlen(b->item.name), 63u);
    // 63 bytes are exactly 21 of the three-byte characters.
    EXPECT_EQ(std::string(b->item.name), chinese.substr(0, 63));
}

TEST_F(FavoriteStoreTest, ADamagedFileIsKeptAsBadBeforeTheFirstWrite) {
    const std::string bad = path + ".bad";
    const struct {
        const char* label;
        std::string text;
        bool kept;
    } cases[] = {
        {"not XML", "this is not a favourites file", true},
        {"truncated", "<message type=\"LocalFavoriteInfo\"><FAVI00000001><indexID>FAVI", true},
        {"missing", "", false},
    };
    for (const auto& c : cases) {
        // A copy kept from the previous case would otherwise be taken for this one's.
        std::remove(bad.c_str());
        std::remove(path.c_str());
        // The empty text stands for no file at all: nothing is written, and so there is nothing to
        // keep.
        if (!c.text.empty()) std::ofstream(path, std::ios::binary) << c.text;
        CFavoriteStore store;
        store.Load(path, "admin");  // writes a fresh root at once
        std::ifstream kept(bad, std::ios::binary);
        std::ostringstream text;
        text << kept.rdbuf();
        // Whether the stream opened tells whether the copy exists. The content is compared only
        // where one is expected, and then byte for byte.
        EXPECT_EQ(kept.is_open(), c.kept) << c.label;
        if (c.kept) {
            EXPECT_EQ(text.str(), c.text) << c.label;
        }
        EXPECT_NE(Read().find("FAVI00000001"), std::string::npos) << c.label;
    }
    // TearDown knows nothing of this file, and its rmdir would fail with it still in the folder.
    std::remove(bad.c_str());
}

TEST_F(FavoriteStoreTest, ElementNamesAreCheckedAsXmlNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    // Digit, hyphen and dot are fine inside a name but not at its start, and letters outside ASCII
    // are accepted.
    const Case cases[] = {{"DEVIPU0001", true}, {"_x", true},   {"GAVI-1.2_3", true}, {"收藏", true},
                          {"", false},          {"1x", false},  {"-x", false},        {".x", false},
                          {"a b", false},       {"a<b", false}, {"a\"b", false},      {"a/b", false}};
    for (const Case& c : cases) EXPECT_EQ(IsXmlElementName(c.name), c.valid) << c.name;
    EXPECT_FALSE(IsXmlElementName(nullptr));
}

}  // namespace
