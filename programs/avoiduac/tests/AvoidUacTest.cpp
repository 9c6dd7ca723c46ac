// The log-on launcher, copied into a folder of its own beside a stand-in
// client: it starts the client beside it (not one of the working folder) and
// ends with the client's exit status, non-zero when there is none to start.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "TestMedia.h"

namespace fs = std::filesystem;

namespace {

void WriteScript(const std::string& path, const std::string& body, bool executable = true) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace

TEST(AvoidUac, StartsTheClientBesideItAndEndsWithItsStatus) {
    TempFolder install("avoiduac install");
    TempFolder elsewhere("avoiduac cwd");
    const std::string launcher = install.File("ZevoAvoidUAC");
    fs::copy_file(ZEVO_BIN_DIR "/ZevoAvoidUAC", launcher);
    // A decoy in the working folder must never run.
    WriteScript(elsewhere.File("ZevoClient"), "echo decoy; exit 3");

    const struct {
        const char* what;
        const char* client;  // script body; null: no client installed
        bool executable;
        int status;
        const char* output;
    } cases[] = {
        {"a client that ends well", "echo client; exit 0", true, 0, "client\n"},
        {"a client that fails", "echo client; exit 7", true, 7, "client\n"},
        {"a client killed by a signal", "kill -9 $$", true, 128 + 9, ""},
        {"no client", nullptr, true, 127, ""},
        {"a client that cannot run", "exit 0", false, 127, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(install.File("ZevoClient"));
        if (c.client != nullptr) WriteScript(install.File("ZevoClient"), c.client, c.executable);
        int status = -1;
        const std::string output = RunCommand(
            "cd '" + elsewhere.Path() + "' && PATH='" + elsewhere.Path() + "' '" + launcher + "' 2>/dev/null", &status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(output, c.output);
    }
}
