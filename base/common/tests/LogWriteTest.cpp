/*
 * Checks the log by its effects on disk: entry format, rotation, whole entries from several
 * threads, file mode, and the refusal to create the folder or follow a link. The fixture points
 * the log at a folder named after the process id and puts the defaults back afterwards, because
 * the base folder and module name outlast a single test. The module name test does without the
 * fixture and so sees the program's own name.
 */
#include "common/LogWrite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Whether `text` matches `pattern`, where '9' stands for any digit.
bool MatchesDigits(const std::string& text, const std::string& pattern) {
    // Equal lengths come first, so one index is valid in both texts.
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool ok = pattern[i] == '9' ? (text[i] >= '0' && text[i] <= '9') : text[i] == pattern[i];
        if (!ok) return false;
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long long FileSize(const std::string& path) {
    struct stat st {};
    // The -1 tells a missing file from an empty one.
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class LogWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = std::string(ZEVO_ARTIFACT_DIR) + "/logwrite-" + std::to_string(getpid()) + "/";
        mkdir(base.c_str(), 0700);
        // The folder has to exist beforehand, as LogWrite does not make it.
        mkdir((base + "log").c_str(), 0700);
        LogSetBaseDir(base);
        LogSetModuleName("LogProbe");
        path = base + "log/LogProbe.log";
        unlink(path.c_str());
        unlink((path + ".bak").c_str());
    }
    void TearDown() override {
        unlink(path.c_str());
        unlink((path + ".bak").c_str());
        // rmdir takes only empty folders, so the files go first and the inner folder goes before
        // its parent.
        rmdir((base + "log").c_str());
        rmdir(base.c_str());
        LogInitExeDir();
        LogSetModuleName(nullptr);
    }
    std::string base;
    std::string path;
};

TEST_F(LogWriteTest, EntriesCarryTheTimePrefix) {
    EXPECT_EQ(LogFilePath(), path);
    LogWrite("first %d", 1);
    LogWrite("%s", "second");
    // An entry begins with its line break instead of ending in one, so the file starts with a
    // break and has none at its end.
    const std::string pattern = "\r\n[9999-99-99 99:99:99] first 1\r\n[9999-99-99 99:99:99] second";
    EXPECT_TRUE(MatchesDigits(ReadFile(path), pattern)) << ReadFile(path);
}

TEST_F(LogWriteTest, RotatesOnlyAboveTheSizeBound) {
    struct Case {
        long long startSize;
        // The bound itself is still allowed: a log of kLogRotateBytes grows on, and one byte more
        // moves it to .bak.
        bool rotates;
    } cases[] = {{kLogRotateBytes, false}, {kLogRotateBytes + 1, true}};
    for (const Case& c : cases) {
        unlink((path + ".bak").c_str());
        // In the first round there is no log yet, so truncate fails and the size of -1 makes the
        // check pass.
        ASSERT_EQ(truncate(path.c_str(), 0) == 0 || FileSize(path) < 0, true);
        {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                << std::string(static_cast<size_t>(c.startSize), 'x');
        }
        LogWrite("next");
        if (c.rotates) {
            EXPECT_EQ(FileSize(path + ".bak"), c.startSize);
            // The new log holds only the one entry: 2 bytes of line break, 21 of time, a space and
            // 4 of text make 28.
            EXPECT_LT(FileSize(path), 64);
            EXPECT_NE(ReadFile(path).find("] next"), std::string::npos);
        } else {
            EXPECT_EQ(FileSize(path + ".bak"), -1);
            EXPECT_GT(FileSize(path), c.startSize);
        }
    }
}

TEST_F(LogWriteTest, ThreadsWriteWholeEntries) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) LogWrite("thread %d entry %d", t, i);
        });
    for (auto& thread : threads) thread.join();
    std::string text = ReadFile(path);
    size_t entries = 0;
    // Each entry opens with this mark, so 4 threads with 200 entries give 800; a damaged prefix
    // would lower the count.
    for (size_t at = text.find("\r\n["); at != std::string::npos; at = text.find("\r\n[", at + 1)) ++entries;
    EXPECT_EQ(entries, 800u);
    EXPECT_NE(text.find("thread 3 entry 199"), std::string::npos);
}

TEST_F(LogWriteTest, NewLogIsPrivateWhateverTheUmask) {
    // A umask only takes bits away: 0 would reveal a file created too open, and 0777 one whose
    // mode is never set after creation.
    for (mode_t mask : {mode_t{0000}, mode_t{0022}, mode_t{0777}}) {
        unlink(path.c_str());
        mode_t previous = umask(mask);
        LogWrite("entry");
        // Put back before the checks, since a failing ASSERT leaves the test at once and the umask
        // holds for the whole process.
        umask(previous);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0) << "umask " << mask;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "umask " << mask;
        EXPECT_NE(ReadFile(path).find("] entry"), std::string::npos);
    }
}

TEST_F(LogWriteTest, NeverCreatesTheLogFolder) {
    rmdir((base + "log").c_str());
    LogWrite("dropped");
    EXPECT_EQ(FileSize(base + "log"), -1);
}

TEST(LogWriteName, ModuleNameComesFromTheFileName) {
    LogSetModuleName(nullptr);
    // This test program carries its own copy: its name is the program's.
    std::string logPath = LogFilePath();
    EXPECT_NE(logPath.find("/log/CommonTests.log"), std::string::npos) << logPath;
}

TEST_F(LogWriteTest, NeverFollowsASymbolicLinkAtTheLogPath) {
    const std::string target = base + "target";
    std::ofstream(target, std::ios::binary) << "precious";
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    LogWrite("must not land in the target");
    EXPECT_EQ(ReadFile(target), "precious");
    // TearDown does not know this file, and the base folder could not be removed while it is
    // there.
    unlink(target.c_str());
}

}  // namespace
