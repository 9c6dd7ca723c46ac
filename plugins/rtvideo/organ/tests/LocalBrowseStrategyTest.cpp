// The live-browse file, written and read back, and checked with xmllint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/LogWrite.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"

namespace fs = std::filesystem;

namespace {

// What xmllint prints for an XPath expression over the file; fails loudly without it.
std::string XPath(const std::string& file, const std::string& expression) {
    // This check comes first because the command below hides its error output: without xmllint
    // each expression would just give an empty text.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "xmllint is missing: install the Debian package libxml2-utils";
        return "";
    }
    // Both arguments stand in single quotes for the shell, so neither may contain one. A malformed
    // file gives an empty text here, not a failure of its own.
    const std::string command = "xmllint --xpath '" + expression + "' '" + file + "' 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

// Only the exit status counts, 0 meaning that the file parsed; a missing file or a missing xmllint
// gives false as well.
bool WellFormed(const std::string& file) {
    return std::system(("xmllint --noout '" + file + "' 2>/dev/null").c_str()) == 0;
}

// The fields set here are non-zero, except connMode by default, so one that gets lost on the way
// to the file shows when it is read back. The key is copied without a length check and must fit
// guId with its terminator; the keys used in these tests have 24 characters.
BrowseWindowRecord Record(const char* key, uint8_t connMode = 0) {
    BrowseWindowRecord record{};
    record.connMode = connMode;
    std::strcpy(record.guId, key);
    std::strcpy(record.withReg, "1000");
    record.isPTZ = 1;
    record.netProtocol = 1;
    record.codecLevel = 8;
    record.fiterAudio = 1;
    std::strcpy(record.domainPath, "2000\\3000");
    return record;
}

// Gives each test a folder of its own, a path for the browse file in it and a simulated clock
// starting at 0. The file itself isn't created, so a test begins without one unless it calls
// WriteFile.
class BrowseFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep the folders of test programs running side by side apart.
        // The folder is emptied first in case an aborted run left one under the same name.
        dir = fs::temp_directory_path() / ("zevo-browse-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "cu_browseconfig.xml").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next statement reads it.
    void WriteFile(const std::string& text) { std::ofstream(path) << text; }

    fs::path dir;
    std::string path;
    SimulatedClock clock{0};
};

TEST_F(BrowseFileTest, WindowsAreAppendedInOrderOfFirstWritingAndReadBack) {
    CLocalBrowseStrategy browse(path, clock);
    // Window 3 is saved before window 1, so elements sorted by index would fail the two name
    // checks below.
    ASSERT_EQ(browse.SaveWindow(3, Record("PU00000000000001-AV-1-01", 2), "1\\10\\PU1\\CH1", "Root\\East\\Gate\\Cam"),
              1);
    ASSERT_EQ(browse.SaveWindow(1, Record("PU00000000000002-AV-0-02"), "1\\PU2\\CH2", "Root\\Hall\\Tür"), 1);

    ASSERT_TRUE(WellFormed(path));
    EXPECT_EQ(XPath(path, "name(/*)"), "message");
    EXPECT_EQ(XPath(path, "string(/message/@type)"), "LocalBrowseConfig");
    EXPECT_EQ(XPath(path, "name(/message/*[1])"), "wndIndex3");
    EXPECT_EQ(XPath(path, "name(/message/*[2])"), "wndIndex1");
    EXPECT_EQ(XPath(path, "string(/message/wndIndex3/guId)"), "PU00000000000001-AV-1-01");
    EXPECT_EQ(XPath(path, "string(/message/wndIndex3/connMode)"), "2");
    EXPECT_EQ(XPath(path, "string(/message/wndIndex3/domainPath)"), "2000\\3000");
    // The ten children are the eight fields that Record sets, followed by videoPathID and
    // videoPathName.
    EXPECT_EQ(XPath(path, "count(/message/wndIndex3/*)"), "10");
    EXPECT_EQ(XPath(path, "name(/message/wndIndex3/*[10])"), "videoPathName");

    // A second object reads the file as written.
    CLocalBrowseStrategy reader(path, clock);
    BrowseWindowRecord record{};
    std::string idPath, namePath;
    ASSERT_EQ(reader.LoadWindow(1, record, idPath, namePath), 1);
    EXPECT_STREQ(record.guId, "PU00000000000002-AV-0-02");
    EXPECT_STREQ(record.withReg, "1000");
    EXPECT_STREQ(record.domainPath, "2000\\3000");
    EXPECT_EQ(record.isPTZ, 1);
    EXPECT_EQ(record.codecLevel, 8);
    EXPECT_EQ(record.fiterAudio, 1);
    EXPECT_EQ(idPath, "1\\PU2\\CH2");
    EXPECT_EQ(namePath, "Root\\Hall\\Tür");
    // Index 2 lies between the two saved ones but has no element, so loading it gives 0.
    EXPECT_EQ(reader.LoadWindow(2, record, idPath, namePath), 0);
}

TEST_F(BrowseFileTest, SavingAnIndexAgainUpdatesItsOneElement) {
    CLocalBrowseStrategy browse(path, clock);
    ASSERT_EQ(browse.SaveWindow(0, Record("PU00000000000001-AV-0-01"), "a", "b"), 1);
    // The second save differs in key, connMode and both paths. Appending a window element or child
    // elements instead of overwriting them would raise one of the counts below.
    ASSERT_EQ(browse.SaveWindow(0, Record("PU00000000000009-AV-2-09", 1), "c", "d"), 1);
    EXPECT_EQ(XPath(path, "count(/message/*)"), "1");
    EXPECT_EQ(XPath(path, "count(/message/wndIndex0/*)"), "10");
    EXPECT_EQ(XPath(path, "string(/message/wndIndex0/guId)"), "PU00000000000009-AV-2-09");
    EXPECT_EQ(XPath(path, "string(/message/wndIndex0/videoPathID)"), "c");
}

TEST_F(BrowseFileTest, SwapRenamesWhatExists) {
    CLocalBrowseStrategy browse(path, clock);
    ASSERT_EQ(browse.SaveWindow(0, Record("PU00000000000001-AV-0-01"), "a", "b"), 1);
    // Only index 0 has an element, so the swap comes down to renaming it to wndIndex5.
    EXPECT_EQ(browse.SwapWindows(0, 5), 1);
    EXPECT_EQ(XPath(path, "name(/message/*[1])"), "wndIndex5");

    ASSERT_EQ(browse.SaveWindow(2, Record("PU00000000000002-AV-0-02"), "c", "d"), 1);
    // With both present the two names trade places: the key ending in 1-AV-0-01 moves from 5 to 2,
    // and the other from 2 to 5.
    EXPECT_EQ(browse.SwapWindows(5, 2), 1);
    EXPECT_EQ(XPath(path, "string(/message/wndIndex2/guId)"), "PU00000000000001-AV-0-01");
    EXPECT_EQ(XPath(path, "string(/message/wndIndex5/guId)"), "PU00000000000002-AV-0-02");

    // Neither present: nothing is saved.
    fs::remove(path);
    // The file was removed just before, so a save would show as a new file.
    EXPECT_EQ(browse.SwapWindows(7, 8), 0);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(BrowseFileTest, DeleteRangesAndEverything) {
    CLocalBrowseStrategy browse(path, clock);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(browse.SaveWindow(i, Record("PU00000000000001-AV-0-01"), "a", "b"), 1);
    EXPECT_EQ(browse.DeleteWindows(2, 1), 1);  // removes nothing, still saves
    EXPECT_EQ(XPath(path, "count(/message/*)"), "4");
    // The range includes both ends: 1 to 2 leaves windows 0 and 3.
    EXPECT_EQ(browse.DeleteWindows(1, 2), 1);
    EXPECT_EQ(XPath(path, "name(/message/*[1])"), "wndIndex0");
    EXPECT_EQ(XPath(path, "name(/message/*[2])"), "wndIndex3");

    // A first index of -1 with 0 removes every window. What is left has no markup at all, not even
    // the message root.
    EXPECT_EQ(browse.DeleteWindows(-1, 0), 1);
    std::stringstream content;
    content << std::ifstream(path).rdbuf();
    EXPECT_EQ(content.str().find('<'), std::string::npos) << content.str();
    BrowseWindowRecord record{};
    std::string idPath, namePath;
    EXPECT_EQ(browse.LoadWindow(0, record, idPath, namePath), 0);

    // Saving after that has to build the root again, type attribute included.
    ASSERT_EQ(browse.SaveWindow(4, Record("PU00000000000001-AV-0-01"), "a", "b"), 1);
    EXPECT_EQ(XPath(path, "string(/message/@type)"), "LocalBrowseConfig");
    EXPECT_EQ(XPath(path, "name(/message/*[1])"), "wndIndex4");
}

TEST_F(BrowseFileTest, AnEmptyFileIsNoRecordsAndNotADamagedOne) {
    // Deleting every window leaves an empty file; the next start reads it.
    {
        CLocalBrowseStrategy browse(path, clock);
        ASSERT_EQ(browse.SaveWindow(0, Record("PU00000000000001-AV-0-01"), "a", "b"), 1);
        ASSERT_EQ(browse.DeleteWindows(-1, 0), 1);
    }
    ASSERT_EQ(fs::file_size(path), 0u);
    const std::string logBase = (dir / "logs").string() + "/";
    // The log goes to this test's own folder, so a line written by another test can't be found in
    // it. The folder is made before the object that might log.
    fs::create_directories(logBase + "log");
    LogSetBaseDir(logBase);
    CLocalBrowseStrategy nextStart(path, clock);
    BrowseWindowRecord record{};
    std::string idPath, namePath;
    EXPECT_EQ(nextStart.LoadWindow(0, record, idPath, namePath), 0);
    ASSERT_EQ(nextStart.SaveWindow(1, Record("PU00000000000002-AV-0-02"), "c", "d"), 1);
    // A damaged file has been set aside by the time the first save is done, so this check has to
    // stand after SaveWindow.
    EXPECT_FALSE(fs::exists(path + ".bad"));
    EXPECT_EQ(XPath(path, "name(/message/*[1])"), "wndIndex1");
    std::stringstream log;
    log << std::ifstream(LogFilePath()).rdbuf();
    // A log file that was never created reads as empty here and passes too.
    EXPECT_EQ(log.str().find("not loaded"), std::string::npos) << log.str();
}

TEST_F(BrowseFileTest, OutsideTextsAreCutAndNumbersKeepTheirLowByte) {
    struct Case {
        const char* connMode;
        const char* guId;
        uint8_t wantConnMode;
        const char* wantGuId;
    };
    // The table keeps the pointer from forty.c_str(), so this string must stay alive and unchanged
    // until the loop ends.
    const std::string forty(40, 'G');
    // 300 is 0x12C, and its low byte 0x2C is 44; a text that is no number, or none at all, counts
    // as 0. Forty characters come back as 31, which leaves guId[31] for the terminator.
    const Case cases[] = {
        {"2", "PU00000000000001-AV-0-01", 2, "PU00000000000001-AV-0-01"},
        {"abc", "x", 0, "x"},
        {"300", "y", 44, "y"},
        {"", "z", 0, "z"},
        {"7", forty.c_str(), 7, "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connMode);
        // All ten elements are written, because an entry lacking some of them counts as absent and
        // LoadWindow would return 0.
        WriteFile(std::string("<message type=\"LocalBrowseConfig\"><wndIndex0><connMode>") + c.connMode +
                  "</connMode><withReg>1000</withReg><guId>" + c.guId +
                  "</guId><isPTZ>1</isPTZ><netProtocol>0</netProtocol><codecLevel>1</codecLevel>"
                  "<fiterAudio>1</fiterAudio><domainPath></domainPath><videoPathID>i</videoPathID>"
                  "<videoPathName>n</videoPathName></wndIndex0></message>");
        // Each case needs a new object, since an existing one goes on answering from what it has
        // read until its re-read time has passed.
        CLocalBrowseStrategy browse(path, clock);
        BrowseWindowRecord record{};
        std::memset(record.domainPath, 0, sizeof record.domainPath);
        std::string idPath, namePath;
        ASSERT_EQ(browse.LoadWindow(0, record, idPath, namePath), 1);
        EXPECT_EQ(record.connMode, c.wantConnMode);
        EXPECT_EQ(std::string(record.guId), c.wantGuId);
        EXPECT_EQ(record.guId[31], '\0');
        EXPECT_STREQ(record.domainPath, "");
    }
}

TEST_F(BrowseFileTest, AnIncompleteEntryIsAbsentAndLeavesTheOutputsAlone) {
    WriteFile(
        "<message type=\"LocalBrowseConfig\"><wndIndex0><connMode>1</connMode><guId>g</guId>"
        "</wndIndex0></message>");
    CLocalBrowseStrategy browse(path, clock);
    BrowseWindowRecord record{};
    // The 9 and the two "keep" texts are markers: a failed load must not write even the connMode
    // that the entry does contain.
    record.connMode = 9;
    std::string idPath = "keep", namePath = "keep";
    EXPECT_EQ(browse.LoadWindow(0, record, idPath, namePath), 0);
    EXPECT_EQ(record.connMode, 9);
    EXPECT_EQ(idPath, "keep");
    // The next save completes it element by element.
    ASSERT_EQ(browse.SaveWindow(0, Record("PU00000000000001-AV-0-01"), "a", "b"), 1);
    EXPECT_EQ(XPath(path, "count(/message/wndIndex0/*)"), "10");
    EXPECT_EQ(browse.LoadWindow(0, record, idPath, namePath), 1);
}

TEST_F(BrowseFileTest, TheFileIsReadAgainOnlyAfterAMillionMilliseconds) {
    CLocalBrowseStrategy browse(path, clock);
    BrowseWindowRecord record{};
    std::string idPath, namePath;
    // This load at 0 ms starts the waiting time, although there is no file yet.
    ASSERT_EQ(browse.LoadWindow(0, record, idPath, namePath), 0);

    CLocalBrowseStrategy other(path, clock);
    // The file changes without browse taking part, so browse can learn of it only by reading the
    // file again.
    ASSERT_EQ(other.SaveWindow(0, Record("PU00000000000001-AV-0-01"), "a", "b"), 1);
    // 999999 is one short, so the earlier, empty content still answers. One more makes exactly
    // 1000000, which already counts as expired.
    clock.Advance(999999);
    EXPECT_EQ(browse.LoadWindow(0, record, idPath, namePath), 0);
    clock.Advance(1);
    EXPECT_EQ(browse.LoadWindow(0, record, idPath, namePath), 1);
}

TEST_F(BrowseFileTest, AFailedSaveKeepsTheChangeForTheNextSave) {
    const std::string missing = (dir / "no-such-folder" / "cu_browseconfig.xml").string();
    CLocalBrowseStrategy browse(missing, clock);
    EXPECT_EQ(browse.SaveWindow(1, Record("PU00000000000001-AV-0-01"), "a", "b"), 0);
    fs::create_directories(dir / "no-such-folder");
    ASSERT_EQ(browse.SaveWindow(2, Record("PU00000000000002-AV-0-02"), "c", "d"), 1);
    // Window 1 stands first although its own save failed: the change stayed in memory, kept its
    // place and went out with window 2.
    EXPECT_EQ(XPath(missing, "name(/message/*[1])"), "wndIndex1");
    EXPECT_EQ(XPath(missing, "name(/message/*[2])"), "wndIndex2");
}

TEST_F(BrowseFileTest, ADamagedFileIsKeptAsBadBeforeTheFirstWrite) {
    const std::string damaged = "<message><wndIndex0><guId>PU0000000000000";  // cut off mid-write
    WriteFile(damaged);
    CLocalBrowseStrategy browse(path, clock);
    ASSERT_EQ(browse.SaveWindow(1, Record("PU00000000000001-AV-0-01"), "a", "b"), 1);
    std::ifstream kept(path + ".bad");
    std::stringstream text;
    text << kept.rdbuf();
    // The copy must match the cut-off text exactly, so that what could still be recovered from it
    // isn't lost when the file is overwritten.
    EXPECT_EQ(text.str(), damaged);
    EXPECT_EQ(XPath(path, "name(/message/*[1])"), "wndIndex1");
    // Only once: the next write replaces the new, good file.
    fs::remove(path + ".bad");
    ASSERT_EQ(browse.SaveWindow(2, Record("PU00000000000002-AV-0-02"), "c", "d"), 1);
    // The first copy was removed above, so a file found here could only be a second one.
    EXPECT_FALSE(fs::exists(path + ".bad"));
}

}  // namespace
