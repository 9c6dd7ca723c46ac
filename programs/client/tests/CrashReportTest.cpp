// The crash report: a child process installs the handler and then touches an
// address it does not own (the test-only trigger); the report must name the
// signal, carry a backtrace and the loaded modules, and the child must still
// end by that signal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "client/app/CrashReport.h"
#include "client/tests/ClientTestSupport.h"

namespace {

[[gnu::noinline]] void TouchForbiddenAddress() {
    // Read through a volatile, so the compiler cannot see (or drop) the bad store.
    static volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// The wait status of a child that installed the report into `folder` and
// then touched a forbidden address; -1 when there was no child to wait for.
int StatusOfCrashingChild(const std::string& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
        InstallCrashReport(folder);
        TouchForbiddenAddress();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return status;
}

}  // namespace

TEST(CrashReportTest, SegmentationFaultWritesAReport) {
    char pattern[] = "/tmp/zevo-crash-XXXXXX";
    const std::string folder = std::string(::mkdtemp(pattern)) + "/";
    const int status = StatusOfCrashingChild(folder);
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    std::vector<std::filesystem::path> reports;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string name = reports[0].filename().string();
    // "YYYY-MM-DD hh-mm-ss-mmm.dmp"
    EXPECT_EQ(name.size(), std::string("2026-12-14 10-00-00-000.dmp").size()) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".dmp");
    const std::string report = ReadWholeFile(reports[0].string());
    EXPECT_NE(report.find("SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("Backtrace:"), std::string::npos);
    EXPECT_NE(report.find("ZevoClientTests"), std::string::npos);  // frames and modules name the program
    EXPECT_NE(report.find("Loaded modules:"), std::string::npos);
    EXPECT_NE(report.find("libc.so"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(CrashReportTest, UnwritableFolderStillEndsTheProcess) {
    const int status = StatusOfCrashingChild("/proc/no-such-folder/");
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}
