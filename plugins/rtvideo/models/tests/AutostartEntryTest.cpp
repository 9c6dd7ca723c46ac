// The per-user autostart entry in a temporary HOME: written where XDG says,
// valid for desktop-file-validate, recognised, and removed only when ours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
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
        std::system(("rm -rf '" + path + "'").c_str());
    }
};

void ExpectValid(const std::string& path) {
    if (std::system("command -v desktop-file-validate >/dev/null") != 0)
        FAIL() << "desktop-file-validate is missing: install the package desktop-file-utils";
    const std::string command = "desktop-file-validate '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << path;
}

}  // namespace

TEST(AutostartEntryTest, WrittenValidatedAndRemovedInTheUsersConfigFolder) {
    TemporaryHome home;
    // Quotes, a dollar and a space in the folder must survive the Exec quoting.
    for (const std::string& program :
         {std::string("/opt/zevo/ZevoClient"), std::string("/opt/my \"zevo\" $dir/ZevoClient")}) {
        const AutostartEntry entry(program);
        EXPECT_EQ(entry.Path(), home.path + "/.config/autostart/zevo-client.desktop");
        EXPECT_FALSE(entry.IsPresent());
        ASSERT_TRUE(entry.Write());
        EXPECT_TRUE(entry.IsPresent());
        ExpectValid(entry.Path());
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

TEST(AutostartEntryTest, XdgConfigHomeIsHonoured) {
    TemporaryHome home;
    const std::string config = home.path + "/elsewhere";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(DefaultAutostartPath(), config + "/autostart/zevo-client.desktop");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // a relative value is ignored
    EXPECT_EQ(DefaultAutostartPath(), home.path + "/.config/autostart/zevo-client.desktop");
    ::unsetenv("XDG_CONFIG_HOME");
}
