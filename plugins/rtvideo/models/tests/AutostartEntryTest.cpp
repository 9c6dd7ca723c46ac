// The per-user autostart entry in a temporary HOME: written where XDG says,
// valid for desktop-file-validate, started by GLib's launcher as the program
// it names (whatever characters its path holds), recognised, and removed only
// when ours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "plugins/rtvideo/models/AutostartEntry.h"

namespace {

struct TemporaryHome {
    std::string path;
    std::string savedHome, savedConfig;
    bool hadConfig = false;
    TemporaryHome() {
        char name[] = "/tmp/zevo-home-XXXXXX";
        path = ::mkdtemp(name);
        savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
            hadConfig = true;
            savedConfig = config;
        }
        ::setenv("HOME", path.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    ~TemporaryHome() {
        ::setenv("HOME", savedHome.c_str(), 1);
        if (hadConfig) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        std::filesystem::remove_all(path);
    }
};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Paths reach the shell through the environment, so no character in them is
// read by the shell.
int RunWith(const std::string& command, const std::string& path) {
    ::setenv("ZEVO_PATH", path.c_str(), 1);
    const int status = std::system(command.c_str());
    ::unsetenv("ZEVO_PATH");
    return status;
}

void ExpectValid(const std::string& path) {
    if (std::system("command -v desktop-file-validate >/dev/null") != 0)
        FAIL() << "desktop-file-validate is missing: install the package desktop-file-utils";
    EXPECT_EQ(RunWith("desktop-file-validate \"$ZEVO_PATH\"", path), 0) << ReadFile(path);
}

// A program at `program` that writes the path it was started by into $ZEVO_MARKER.
void MakeProgram(const std::string& program) {
    std::filesystem::create_directories(std::filesystem::path(program).parent_path());
    std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$0\" > \"$ZEVO_MARKER\"\n";
    ::chmod(program.c_str(), 0755);
}

// GLib's launcher, as a desktop starts its autostart entries, runs the entry:
// the program started must be `program` itself.
void ExpectLaunches(const std::string& entryPath, const std::string& program, const std::string& marker) {
    if (std::system("/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null") != 0)
        FAIL() << "GLib's Python binding is missing: install the package python3-gi";
    std::remove(marker.c_str());
    ::setenv("ZEVO_MARKER", marker.c_str(), 1);
    const int status = RunWith(
        "/usr/bin/python3 -c 'import os, sys; from gi.repository import Gio; "
        "info = Gio.DesktopAppInfo.new_from_filename(os.environ[\"ZEVO_PATH\"]); "
        "sys.exit(0 if info is not None and info.launch([], None) else 1)'",
        entryPath);
    ::unsetenv("ZEVO_MARKER");
    ASSERT_EQ(status, 0) << "GLib could not launch " << ReadFile(entryPath);
    for (int i = 0; i < 200 && ReadFile(marker).empty(); ++i) ::usleep(50 * 1000);
    EXPECT_EQ(ReadFile(marker), program) << ReadFile(entryPath);
}

}  // namespace

TEST(AutostartEntryTest, WrittenValidatedLaunchedAndRemovedInTheUsersConfigFolder) {
    TemporaryHome home;
    // Folders holding what the Exec value must quote or escape: spaces,
    // quotes, '$', '`', '%' (a field code when bare), backslashes (one
    // before a quote, one at a folder's end), newline and tab.
    for (const std::string& folder :
         {std::string("zevo"), std::string("my \"zevo\" $dir"), std::string("100% sure %f %%"),
          std::string("back\\slash\\\"quote\\"), std::string("it's `here`; a&b|c <d> ~e *?#(f)"),
          std::string("line\nbreak\tand tab")}) {
        SCOPED_TRACE(folder);
        const std::string program = home.path + "/" + folder + "/ZevoClient";
        MakeProgram(program);
        const AutostartEntry entry(program);
        EXPECT_EQ(entry.Path(), home.path + "/.config/autostart/zevo-client.desktop");
        EXPECT_FALSE(entry.IsPresent());
        ASSERT_TRUE(entry.Write());
        EXPECT_TRUE(entry.IsPresent());
        ExpectValid(entry.Path());
        // GLib looks for the program with "%%" not yet turned into '%', so it
        // starts no program whose path holds a '%', however the entry
        // writes it; the validator judges those.
        if (program.find('%') == std::string::npos) ExpectLaunches(entry.Path(), program, home.path + "/started");
        struct stat info {};
        ASSERT_EQ(::stat(entry.Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u);

        // Another installation's entry is not ours: it reads as absent and stays.
        const AutostartEntry other("/elsewhere/ZevoClient");
        EXPECT_FALSE(other.IsPresent());
        EXPECT_TRUE(other.Remove());
        EXPECT_TRUE(entry.IsPresent());

        ASSERT_TRUE(entry.Remove());
        EXPECT_FALSE(entry.IsPresent());
        EXPECT_NE(::access(entry.Path().c_str(), F_OK), 0) << "switching the option off removes the entry";
    }
}

TEST(AutostartEntryTest, AProgramPathNoEntryCanHoldIsRefused) {
    TemporaryHome home;
    // An entry's string value has no escape for these control characters.
    const AutostartEntry entry(home.path + "/bell\a/ZevoClient");
    EXPECT_FALSE(entry.Write());
    EXPECT_NE(::access(entry.Path().c_str(), F_OK), 0) << "nothing is written";
}

TEST(AutostartEntryTest, XdgConfigHomeIsHonoured) {
    TemporaryHome home;
    const std::string config = home.path + "/elsewhere";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(DefaultAutostartPath(), config + "/autostart/zevo-client.desktop");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // a relative value is ignored
    EXPECT_EQ(DefaultAutostartPath(), home.path + "/.config/autostart/zevo-client.desktop");
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(AutostartEntryTest, TheEntryStartsTheLogOnLauncherBesideTheClient) {
    EXPECT_EQ(AutostartProgram("/opt/zevo dir/"), "/opt/zevo dir/ZevoAvoidUAC");
    const AutostartEntry entry("/tmp/x/zevo-client.desktop", AutostartProgram("/opt/zevo/"));
    EXPECT_EQ(entry.ExecLine(), "\"/opt/zevo/ZevoAvoidUAC\"");
}
