/*
 * Checks that DebugPrintf follows ZEVO_DEBUG as it stands at each call, by changing the variable
 * between calls and capturing what reaches standard error.
 */
#include "common/DebugPrintf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Runs `emit` with standard error sent to a file and returns what was written.
template <class F>
std::string CaptureStderr(F emit) {
    std::string path = std::string(ZEVO_ARTIFACT_DIR) + "/stderr-" + std::to_string(getpid());
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A second descriptor keeps the real standard error open, since the next dup2 closes the
    // original one.
    int saved = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    emit();
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    unlink(path.c_str());
    return s.str();
}

}  // namespace

TEST(DebugPrintf, TracesOnlyWhenAskedAndCutsAt4095) {
    unsetenv("ZEVO_DEBUG");
    EXPECT_EQ(CaptureStderr([] { DebugPrintf("quiet %d", 1); }), "");
    setenv("ZEVO_DEBUG", "1", 1);
    EXPECT_EQ(CaptureStderr([] { DebugPrintf("loud %d", 2); }), "loud 2\n");
    std::string longText(5000, 'x');
    // The newline is added after the cut, so 4096 bytes come out.
    EXPECT_EQ(CaptureStderr([&] { DebugPrintf("%s", longText.c_str()); }), std::string(4095, 'x') + "\n");
    unsetenv("ZEVO_DEBUG");
}
