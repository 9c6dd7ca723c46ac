// kolstream.log: line format, levels, truncation, the ring's drop rule and the restart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "stream/log/KsLog.h"
#include "stream/log/ZLogRing.h"
#include "stream/log/ZTrace.h"

namespace {

// Writes real log files, reads them back and compares their text, size and permissions with the
// expected result. The ZTrace tests share one static log: each test that needs a file opens it on
// its own path, and the fixture closes it afterwards. Flush comes before every ReadFile, so that
// pending text has reached the file. The ring test uses a ring of its own and touches no file.
std::string LogPath(const char* name) { return std::string(ZEVO_ARTIFACT_DIR) + "/" + name; }

// Binary mode keeps the \r\n pairs that the level test matches. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ZTraceTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so an open log does not leak into the next test.
    void TearDown() override { ZTrace::Close(); }
};

TEST_F(ZTraceTest, WritesStampedLinesFromTheThresholdUp) {
    std::string path = LogPath("ztrace_levels.log");
    ASSERT_TRUE(ZTrace::Open(path));
    EXPECT_EQ(ZTrace::Threshold(), ZTRACE_TRACE);
    KsPrivate("Kolstream version:%d.%d.%d.%d\r\n\r\n", 2, 0, 0, 0);
    KsDebug("packet %d\n", 1);
    KsTrace("trace %s\n", "line");
    KsWarning("warning\n");
    KsError("error %u\n", 7u);
    // Below the threshold at this point, like the KsDebug line above; the same call is written
    // once the threshold is ZTRACE_DETAIL.
    KsDetail(true, "Play", "ZRTSPSession.cpp", 12);
    ZTrace::SetThreshold(ZTRACE_DETAIL);
    KsDetail(false, "Play", "ZRTSPSession.cpp", 40);
    ZTrace::Flush();
    std::string text = ReadFile(path);
    const std::string stamp = R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}\] )";
    // regex_match has to cover the whole text, so a debug line or an "Entering" line that slipped
    // through would fail the test as surely as a missing one.
    std::regex expected(stamp + "ZPU-PRIVATE: Kolstream version:2\\.0\\.0\\.0\r\n\r\n" + stamp +
                        "ZPU-TRACE: trace line\n" + stamp + "ZPU-WARNING: warning\n" + stamp + "ZPU-ERROR: error 7\n" +
                        stamp + "ZPU-DETAIL: Exiting Play\tZRTSPSession\\.cpp:40\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(ZTraceTest, CutsLongMessagesAndReopensEmpty) {
    std::string path = LogPath("ztrace_long.log");
    {
        std::ofstream old(path);
        old << "left from the last run\n";
    }
    ASSERT_TRUE(ZTrace::Open(path));
    KsTrace("%s", std::string(3000, 'x').c_str());
    ZTrace::Flush();
    std::string text = ReadFile(path);
    EXPECT_EQ(text.find("left from the last run"), std::string::npos);
    size_t tag = text.find("ZPU-TRACE: ");
    ASSERT_NE(tag, std::string::npos);
    // The tag is 11 characters long, so what follows it is the message alone: 3000 characters cut
    // to 1023, with no newline added.
    EXPECT_EQ(text.size() - tag - 11, 1023u);
}

TEST_F(ZTraceTest, RestartsTheFileWhenItPassesItsLimit) {
    std::string path = LogPath("ztrace_limit.log");
    ASSERT_TRUE(ZTrace::Open(path, 4096));
    KsTrace("first line\n");
    ZTrace::Flush();
    // Each line takes about 149 bytes with its stamp and tag, so 100 of them come to nearly 15000
    // bytes and pass the 4096 limit several times.
    for (int i = 0; i < 100; ++i) {
        KsTrace("line %d %s\n", i, std::string(100, 'y').c_str());
        ZTrace::Flush();
    }
    std::string text = ReadFile(path);
    EXPECT_EQ(text.find("first line"), std::string::npos);
    // The limit may be overshot by the text that crosses it, hence the extra 1024.
    EXPECT_LE(text.size(), 4096u + 1024u);
    EXPECT_NE(text.find("line 99 "), std::string::npos);
}

TEST_F(ZTraceTest, OnlyTheUserMayReadTheLogWhateverTheUmask) {
    std::string path = LogPath("ztrace_mode.log");
    {
        std::ofstream old(path);
        old << "an older file open to everybody\n";
    }
    // An existing file keeps its mode when it is merely reopened, so this case shows that Open
    // tightens it.
    chmod(path.c_str(), 0666);
    // With a umask of 0 nothing is masked out, so the 0600 must come from Open itself. The umask
    // belongs to the whole process and is restored before the assertion can leave the test.
    mode_t previous = umask(0);
    bool opened = ZTrace::Open(path);
    umask(previous);
    ASSERT_TRUE(opened);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ZTrace::Close();
    // With the file gone, the second Open has to create it, which is the other way to reach the
    // mode.
    unlink(path.c_str());
    previous = umask(0);
    opened = ZTrace::Open(path);
    umask(previous);
    ASSERT_TRUE(opened);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ZTraceTest, NeverFollowsASymbolicLinkAtTheLogPath) {
    const std::string target = LogPath("ztrace_link_target"), path = LogPath("ztrace_link.log");
    {
        std::ofstream precious(target);
        precious << "somebody else's file\n";
    }
    // symlink fails when the path exists, so a link left by an earlier run is removed first.
    unlink(path.c_str());
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    ASSERT_TRUE(ZTrace::Open(path));  // the log runs on without a file
    KsError("written nowhere\n");
    ZTrace::Flush();
    EXPECT_EQ(ReadFile(target), "somebody else's file\n");
    unlink(path.c_str());
    unlink(target.c_str());
}

TEST_F(ZTraceTest, DoesNothingWhileClosed) {
    ZTrace::Close();
    KsError("nobody listens %d\n", 1);
    EXPECT_FALSE(ZTrace::IsOpen());
}

TEST(ZLogRing, DropsTextWhenFullAndWrapsIntoTheSecondRegion) {
    ZLogRing ring(4096);
    size_t length = 0;
    int reservations = 0;
    while (char* at = ring.Reserve(length)) {
        EXPECT_LE(length, ZLogRing::kMaxReservation);
        // Each block gets its own letter, a to d, so the checks below can tell which block a
        // region starts with.
        std::memset(at, 'a' + reservations, length);
        ring.Commit(at, length);
        ++reservations;
    }
    EXPECT_EQ(reservations, 4);  // 4 × 1024 fill the ring; then nothing more fits
    EXPECT_EQ(length, 0u);

    size_t readable = 0;
    const char* region = ring.Peek(readable);
    ASSERT_EQ(readable, 4096u);
    EXPECT_EQ(region[0], 'a');
    // Frees the blocks of a and b.
    ring.Consume(2048);
    // The free space is now before the region: the next text goes to the buffer's start.
    char* wrapped = ring.Reserve(length);
    ASSERT_NE(wrapped, nullptr);
    std::memcpy(wrapped, "zz", 2);
    // Commits 2 bytes of a larger reservation; only these become readable.
    ring.Commit(wrapped, 2);
    region = ring.Peek(readable);
    // Peek returns one contiguous region at a time: first the old c and d blocks, and the wrapped
    // text only after they are consumed.
    EXPECT_EQ(readable, 2048u);
    EXPECT_EQ(region[0], 'c');
    ring.Consume(readable);
    region = ring.Peek(readable);
    ASSERT_EQ(readable, 2u);
    EXPECT_EQ(std::string(region, 2), "zz");
    ring.Consume(2);
    EXPECT_TRUE(ring.Empty());
}

}  // namespace
