/*
 * Checks how private files are opened, written and protected in each open mode, against real files
 * in a folder made afresh for each test. WriteWide prepares files that others could write, the
 * code under test opens them, and LinkModeOf and Contents then look at the result on disk
 * independently of PrivateFile. The tests cover the final mode and text, the refusal of existing
 * files, and symbolic links.
 */
#include "platform/PrivateFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link is reported as itself and not as its target. The -1 for a missing path
// doubles as the check that nothing was created.
int LinkModeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of the test's own, worked in under umask 000 so nothing hides a wide mode.
class PrivateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart; the trailing slash lets tests
        // append a file name directly.
        folder = std::string(ZEVO_ARTIFACT_DIR) + "/private-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::system(("rm -rf '" + folder + "'").c_str());
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        // The mask belongs to the whole process, so TearDown has to put the old one back for later
        // tests.
        savedMask = umask(0);
    }
    void TearDown() override {
        umask(savedMask);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    // Replaces any earlier content. The explicit chmod gives 0666 even to a file that already
    // existed with a narrower mode.
    void WriteWide(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        chmod(path.c_str(), 0666);
    }
    std::string folder;
    mode_t savedMask = 0;
};

TEST_F(PrivateFileTest, NewAndOlderFilesEndOwnerOnly) {
    const struct {
        PrivateFileMode mode;
        bool older;
        const char* expected;
    } cases[] = {
        {PrivateFileMode::Append, false, "new"},      {PrivateFileMode::Append, true, "oldnew"},
        {PrivateFileMode::Truncate, false, "new"},    {PrivateFileMode::Truncate, true, "new"},
        {PrivateFileMode::CreateNew, false, "new"},   {PrivateFileMode::ReadWrite, false, "new"},
        {PrivateFileMode::ReadWrite, true, "newold"},  // writes from the start, keeps the rest
    };
    // Numbers the files so that no case sees what another left behind.
    int index = 0;
    for (const auto& c : cases) {
        const std::string path = folder + "file" + std::to_string(index++);
        // An older file holds "oldold", so ReadWrite overwrites the first three bytes and leaves
        // "newold", while Truncate leaves just "new". Append starts from the shorter "old" instead
        // and gives "oldnew".
        if (c.older) WriteWide(path, "oldold");
        if (c.older && c.mode == PrivateFileMode::Append) WriteWide(path, "old");
        PrivateFile file(path, c.mode);
        ASSERT_TRUE(file.IsOpen()) << path;
        EXPECT_TRUE(file.Write("new"));
        file.Close();
        EXPECT_EQ(LinkModeOf(path), 0600) << path;
        EXPECT_EQ(Contents(path), c.expected) << path;
    }
}

TEST_F(PrivateFileTest, ReadOnlyReadsAnExistingFileAndCreatesNothing) {
    // The open must fail without leaving an empty file, which the lstat on the next line confirms.
    EXPECT_EQ(OpenPrivateFile((folder + "missing").c_str(), PrivateFileMode::ReadOnly), -1);
    EXPECT_EQ(LinkModeOf(folder + "missing"), -1);
    std::ofstream(folder + "key", std::ios::binary) << "secret";
    chmod((folder + "key").c_str(), 0600);
    PrivateFile file(folder + "key", PrivateFileMode::ReadOnly);
    ASSERT_TRUE(file.IsOpen());
    char bytes[6] = {};
    EXPECT_EQ(read(file.Descriptor(), bytes, sizeof bytes), 6);
    EXPECT_EQ(std::string(bytes, 6), "secret");
    EXPECT_FALSE(file.Write("x"));  // read only
}

TEST_F(PrivateFileTest, CreateNewRefusesAnyExistingFile) {
    WriteWide(folder + "key", "kept");
    EXPECT_EQ(OpenPrivateFile((folder + "key").c_str(), PrivateFileMode::CreateNew), -1);
    // Tells a refusal because the file exists from other failures, such as a missing folder.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Contents(folder + "key"), "kept");
}

TEST_F(PrivateFileTest, NeverFollowsASymbolicLink) {
    const std::string target = folder + "target";
    for (PrivateFileMode mode : {PrivateFileMode::Append, PrivateFileMode::Truncate, PrivateFileMode::CreateNew,
                                 PrivateFileMode::ReadWrite, PrivateFileMode::ReadOnly}) {
        // Written again for each mode, so damage done by one mode cannot hide or cause a failure
        // in the next.
        WriteWide(target, "precious");
        const std::string link = folder + "link";
        // symlink fails when the name is taken, so the link of the previous round goes first.
        unlink(link.c_str());
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        PrivateFile file(link, mode);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(Contents(target), "precious");
        // Still 0666: the tightening to owner-only must not reach the target through the link
        // either.
        EXPECT_EQ(LinkModeOf(target), 0666);
    }
    // A dangling link is not a way to create a file elsewhere either.
    const std::string dangling = folder + "dangling";
    ASSERT_EQ(symlink((folder + "elsewhere").c_str(), dangling.c_str()), 0);
    EXPECT_EQ(OpenPrivateFile(dangling.c_str(), PrivateFileMode::Append), -1);
    EXPECT_EQ(LinkModeOf(folder + "elsewhere"), -1);
}

}  // namespace
