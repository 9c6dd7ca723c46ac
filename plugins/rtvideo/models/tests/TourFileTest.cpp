// The tour file: the key hash, writing and reading back headers and entries,
// the file as xmllint sees it, swaps, removals and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/StringUtil.h"
#include "plugins/rtvideo/models/CTourConfigFile.h"
#include "plugins/rtvideo/models/TourKeyHash.h"

namespace {

// Owns a temporary folder for one test. It is declared before the tour file objects that use it,
// so they are destroyed first and the folder is removed last.
struct TempFolder {
    std::string path;
    TempFolder() {
        char name[] = "/tmp/zevo-tour-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Builds a complete entry whose key is the hash of the GU id directly followed by the domain id.
// The numeric fields are mostly nonzero, so a value lost in writing or reading would show.
TourNodeRecord Entry(const std::string& guId, const std::string& domainId, const std::string& name) {
    TourNodeRecord record;
    record.nodeID = TourKeyHash(guId + domainId);
    record.type = kTourEntryVideo;
    record.typeAttr = 1;
    record.time = 10;
    record.netProtocol = 1;
    record.streamLevel = 2;
    // The text fields have a fixed size, so the copy is given the size of each one as its bound.
    CopyTextToField(record.typeID, sizeof record.typeID, guId.c_str());
    CopyTextToField(record.domainID, sizeof record.domainID, domainId.c_str());
    CopyTextToField(record.name, sizeof record.name, name.c_str());
    CopyTextToField(record.domainPath, sizeof record.domainPath, "1000\\2000");
    return record;
}

// Lists the entry names of one tour in the order the file enumerates them, which is how the tests
// below observe order, replacement and removal.
std::vector<std::string> Names(CTourConfigFile& file, int tour) {
    std::vector<std::string> names;
    file.EnumEntries(tour, [&](const TourNodeRecord& record, const std::string&, const std::string&) {
        names.push_back(TextFromField(record.name, sizeof record.name));
    });
    return names;
}

}  // namespace

// The keys are stored in tour files as nodeID, so the exact numbers are pinned here and not just
// the fact that they differ.
TEST(TourKeyHash, KnownValues) {
    struct Case {
        std::string text;
        uint32_t key;
    };
    const Case cases[] = {
        {"", 0x2D2816FEu},
        {"abc", 0x8CF92FA9u},
    };
    for (const Case& c : cases) EXPECT_EQ(TourKeyHash(c.text), c.key) << '"' << c.text << '"';
    // Long texts (a GU id and a domain id) read past the text as zeros and
    // still tell channels apart.
    EXPECT_NE(TourKeyHash("1000000000000001-AV-0-011000"), TourKeyHash("1000000000000001-AV-0-021000"));
    // Both texts above have 28 characters and differ only in the 24th. The same text must give the
    // same key on each call, since entries are looked up by it.
    EXPECT_EQ(TourKeyHash("1000000000000001-AV-0-011000"), TourKeyHash("1000000000000001-AV-0-011000"));
}

// One object writes and saves, and a second one reads. The inner scope ends the first object
// before the file is examined, so the values checked afterwards can come only from disk.
TEST(TourFile, WritesReadsBackAndPassesXmllint) {
    TempFolder folder;
    const std::string path = folder.path + "/cu_tourconfig.xml";
    const TourNodeRecord camera = Entry("1000000000000001-AV-0-01", "1000", "Gate camera");
    const TourNodeRecord lobby = Entry("1000000000000002-AV-0-01", "1000", "Lobby");
    {
        CTourConfigFile file(path);
        file.SetDefaultPrefix("Tour ");
        TourNodeRecord header;
        header.time = 15;
        header.streamLevel = 1;
        // A header goes through the same call as an entry, marked by kTourHeaderKey and with both
        // paths empty. Its name is left empty on purpose for the check after reading.
        ASSERT_EQ(file.WriteRecord("", "", 1, kTourHeaderKey, header), 1);
        ASSERT_EQ(file.WriteRecord("1\\5\\9", "Root\\Site\\Gate camera", 1, camera.nodeID, camera), 1);
        ASSERT_EQ(file.WriteRecord("1\\5\\10", "Root\\Site\\Lobby", 1, lobby.nodeID, lobby), 1);
        // The refused tour number returns 0 and does not spoil the object: the save that follows
        // still succeeds.
        EXPECT_EQ(file.WriteRecord("", "", 5, kTourHeaderKey, header), 0) << "only tours 1 to 4";
        ASSERT_EQ(file.Save(), 1);
    }
    // The outside tool checks that the XML is well formed, independent of the parser the program
    // uses. --noout keeps it from printing the document, and the test fails where the tool is not
    // installed.
    const std::string lint = "xmllint --noout '" + path + "'";
    ASSERT_EQ(std::system(lint.c_str()), 0) << "xmllint (package libxml2-utils) refused the file";

    CTourConfigFile file(path);
    // The prefix is set on each object. "Tour " followed by the tour number 1 gives the "Tour 1"
    // expected below.
    file.SetDefaultPrefix("Tour ");
    TourNodeRecord header;
    std::string idPath, namePath;
    ASSERT_EQ(file.ReadRecord(idPath, namePath, 1, kTourHeaderKey, header), 1);
    EXPECT_EQ(TextFromField(header.name, sizeof header.name), "Tour 1") << "an empty name reads as the default";
    // The unary plus makes a temporary copy of the value, so EXPECT_EQ does not bind a reference
    // to the record field itself. The nodeID comparisons do the same.
    EXPECT_EQ(+header.time, 15);
    EXPECT_EQ(header.streamLevel, 1);
    EXPECT_EQ(header.type, kTourHeaderType);
    // Tour 2 was never written, so its header is reported as absent with 0 rather than filled with
    // defaults.
    EXPECT_EQ(file.ReadRecord(idPath, namePath, 2, kTourHeaderKey, header), 0);

    TourNodeRecord read;
    ASSERT_EQ(file.ReadRecord(idPath, namePath, 1, camera.nodeID, read), 1);
    EXPECT_EQ(+read.nodeID, +camera.nodeID);
    EXPECT_EQ(read.typeAttr, 1);
    EXPECT_EQ(read.netProtocol, 1);
    EXPECT_EQ(read.streamLevel, 2);
    EXPECT_EQ(TextFromField(read.typeID, sizeof read.typeID), "1000000000000001-AV-0-01");
    EXPECT_EQ(TextFromField(read.domainPath, sizeof read.domainPath), "1000\\2000");
    // The two paths are not part of the record. They are written as separate arguments and must
    // come back through the separate output strings.
    EXPECT_EQ(idPath, "1\\5\\9");
    EXPECT_EQ(namePath, "Root\\Site\\Gate camera");
    EXPECT_EQ(Names(file, 1), (std::vector<std::string>{"Gate camera", "Lobby"}));
}

TEST(TourFile, KeysAboveTwoToThe31SurviveAndRewritesStayInPlace) {
    TempFolder folder;
    const std::string path = folder.path + "/cu_tourconfig.xml";
    TourNodeRecord high = Entry("A", "1", "High");
    // 0xF0000001 is 4026531841, above 2147483648, so reading it back as a signed 32-bit number
    // would lose it.
    const uint32_t highKey = 0xF0000001u;
    TourNodeRecord low = Entry("B", "1", "Low");
    {
        CTourConfigFile file(path);
        // The record still has the hash of "A1" in its nodeID, but the key argument is what
        // counts: the final read finds the entry under highKey and returns that as its nodeID.
        ASSERT_EQ(file.WriteRecord("", "", 2, highKey, high), 1);
        ASSERT_EQ(file.WriteRecord("", "", 2, low.nodeID, low), 1);
        CopyTextToField(high.name, sizeof high.name, "High again");
        // Writing a key that already exists replaces the entry where it stands. The list is
        // therefore "High again", "Low", with no third entry and no move to the end.
        ASSERT_EQ(file.WriteRecord("", "", 2, highKey, high), 1);
        ASSERT_EQ(file.Save(), 1);
    }
    CTourConfigFile file(path);
    EXPECT_EQ(Names(file, 2), (std::vector<std::string>{"High again", "Low"}));
    TourNodeRecord read;
    std::string idPath, namePath;
    ASSERT_EQ(file.ReadRecord(idPath, namePath, 2, highKey, read), 1);
    EXPECT_EQ(+read.nodeID, highKey);
}

// This test works on the object in memory and does not save, so it shows that changes are visible
// to later reads at once.
TEST(TourFile, SwapsAndRemovals) {
    TempFolder folder;
    CTourConfigFile file(folder.path + "/cu_tourconfig.xml");
    const TourNodeRecord a = Entry("A", "1", "a"), b = Entry("B", "1", "b"), c = Entry("C", "1", "c");
    for (const TourNodeRecord* record : {&a, &b, &c}) file.WriteRecord("", "", 1, record->nodeID, *record);
    // The entry in tour 3 is there for the removal across all tours at the end; the swaps and
    // single removals concern tour 1.
    file.WriteRecord("", "", 3, a.nodeID, a);

    // Exchanging the first and last of a, b, c gives c, b, a, with the entry between them
    // untouched.
    ASSERT_EQ(file.SwapEntries(1, a.nodeID, c.nodeID), 1);
    EXPECT_EQ(Names(file, 1), (std::vector<std::string>{"c", "b", "a"}));
    TourNodeRecord read;
    std::string idPath, namePath;
    ASSERT_EQ(file.ReadRecord(idPath, namePath, 1, a.nodeID, read), 1) << "element names follow the entries";
    EXPECT_EQ(TextFromField(read.name, sizeof read.name), "a");
    // Unlike a removal, a swap needs both entries: one unknown key makes it return 0.
    EXPECT_EQ(file.SwapEntries(1, a.nodeID, 12345), 0);

    EXPECT_EQ(file.RemoveEntries(1, 12345), 1) << "removing what is not there still succeeds";
    EXPECT_EQ(file.RemoveEntries(1, b.nodeID), 1);
    EXPECT_EQ(Names(file, 1), (std::vector<std::string>{"c", "a"}));
    // With kTourHeaderKey the call removes all entries of a tour instead of a single one, and
    // kAllTours extends that to tours 1 and 3 together.
    EXPECT_EQ(file.RemoveEntries(kAllTours, kTourHeaderKey), 1);
    EXPECT_TRUE(Names(file, 1).empty());
    EXPECT_TRUE(Names(file, 3).empty());
}

// A file that cannot be parsed must behave like an empty one, and one bad entry must not cost the
// header or the entries beside it.
TEST(TourFile, DamagedOrForeignFiles) {
    TempFolder folder;
    const std::string path = folder.path + "/cu_tourconfig.xml";
    struct Case {
        const char* content;
        int headerRead;  // tour 1's header
        size_t entries;  // readable entries of tour 1
    };
    // The first text breaks off inside a tag, so neither header nor entries are readable. In the
    // second, node1 has all its children and counts, while node2 has only a nodeID and is left
    // out, giving one entry.
    const Case cases[] = {
        {"<message type=\"TourStrategy\"><tour1", 0, 0},
        // Another root name is still the root; an entry missing a child is skipped.
        {"<other><tour1><name>x</name><time>7</time><streamLevel>0</streamLevel><av>"
         "<node1><nodeID>1</nodeID><type>0</type><typeAttr>0</typeAttr><time>5</time><typeID>g</typeID>"
         "<domainID>d</domainID><name>n</name><netProtocol>0</netProtocol><streamLevel>0</streamLevel>"
         "<domainPath/><videoPathID/><videoPathName/></node1>"
         "<node2><nodeID>2</nodeID></node2></av></tour1></other>",
         1, 1},
    };
    for (const Case& c : cases) {
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before the tour file opens it. Truncating removes the text of the previous case.
        std::ofstream(path, std::ios::trunc) << c.content;
        CTourConfigFile file(path);
        TourNodeRecord header;
        std::string idPath, namePath;
        EXPECT_EQ(file.ReadRecord(idPath, namePath, 1, kTourHeaderKey, header), c.headerRead) << c.content;
        EXPECT_EQ(Names(file, 1).size(), c.entries) << c.content;
    }
}
