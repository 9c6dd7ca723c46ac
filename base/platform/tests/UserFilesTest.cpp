/*
 * Tests the per-user files of the platform layer: folders, the profile, sealed data and the
 * single-instance lock. The fixture points HOME and the XDG variables into a fresh home, so the
 * default paths used by the code under test resolve there and the real user's files stay out of
 * it. Tests act through the public calls, then read modes and bytes back from disk. Some change
 * the environment midway, and the order of those changes decides which folder the next call
 * returns.
 */
#include "platform/DataProtection.h"
#include "platform/ProfileFile.h"
#include "platform/SingleInstanceLock.h"
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// Follows links, so this is the mode of what the path leads to; -1 when it cannot be read.
int ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a home of its own, with the XDG variables pointing into it.
class UserFilesTest : public ::testing::Test {
protected:
    // The old values are saved before anything is changed, since TearDown restores from that list.
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The flag keeps a variable that was unset apart from one set to an empty text.
            saved.emplace_back(name, value == nullptr ? "" : value, value != nullptr);
        }
        home = std::string(ZEVO_ARTIFACT_DIR) + "/home-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::system(("rm -rf '" + home + "'").c_str());
        ASSERT_TRUE(MakePrivateFolder(home));
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
        setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
        // Made here by hand, while the cfg and state folders are left for the code under test to
        // create.
        mkdir((home + "/run").c_str(), 0700);
    }
    void TearDown() override {
        std::system(("rm -rf '" + home + "'").c_str());
        for (const auto& [name, value, present] : saved) {
            if (present)
                setenv(name.c_str(), value.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};
    // Name, old value, and whether the variable was set at all.
    std::vector<std::tuple<std::string, std::string, bool>> saved;
    std::string home;
};

TEST_F(UserFilesTest, FoldersFollowXdgAndArePrivate) {
    EXPECT_EQ(UserConfigDir(), home + "/cfg/zevo/");
    EXPECT_EQ(UserStateDir(), home + "/state/zevo/");
    EXPECT_EQ(UserRuntimeDir(), home + "/run/zevo/");
    EXPECT_EQ(ModeOf(home + "/cfg/zevo"), 0700);

    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(UserConfigDir(), home + "/.config/zevo/");
    EXPECT_EQ(UserStateDir(), home + "/.local/state/zevo/");

    // The existing folder is widened on purpose; merely asking for its path again must bring it
    // back to 0700.
    chmod((home + "/cfg/zevo").c_str(), 0755);
    setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
    EXPECT_EQ(UserConfigDir(), home + "/cfg/zevo/");
    EXPECT_EQ(ModeOf(home + "/cfg/zevo"), 0700);  // made private again

    // The link leads to a folder that is itself private and the user's own, yet a link is refused
    // as such.
    symlink(home.c_str(), (home + "/linked").c_str());
    EXPECT_FALSE(MakePrivateFolder(home + "/linked"));

    // Without a session folder of the user's: inside the user's own state
    // folder, never a name in /tmp another user could make first.
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(UserRuntimeDir(), home + "/state/zevo/run/");
    EXPECT_EQ(ModeOf(home + "/state/zevo/run"), 0700);
    // Giving a folder to another owner needs root, so this part is skipped for ordinary users.
    if (getuid() == 0) {
        ASSERT_EQ(chown((home + "/run").c_str(), 65534, 65534), 0);
        setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
        EXPECT_EQ(UserRuntimeDir(), home + "/state/zevo/run/") << "a session folder of another user is not taken";
    }
}

TEST_F(UserFilesTest, AnOversizedProfileIsNotReadAndIsKeptAsBadBeforeTheNextWrite) {
    // A 198 MB profile once delayed start-up by seconds and was rewritten whole at every save.
    const std::string path = home + "/profile.ini";
    std::ofstream(path) << "[CU_LOGIN]\nLOGIN_USER=old\n";
    // One byte over the limit. The readable lines at the start are still there, so getting "none"
    // below proves that the file was not parsed.
    ASSERT_EQ(truncate(path.c_str(), ProfileFile::kMaxBytes + 1), 0);  // sparse: costs no disk
    ProfileFile profile(path);
    EXPECT_TRUE(profile.Oversized());
    EXPECT_EQ(profile.GetString("CU_LOGIN", "LOGIN_USER", "none"), "none");
    // The first write sets the big file aside as .bad and starts a new profile holding just this
    // key, which also ends the oversized state.
    ASSERT_TRUE(profile.SetString("CU_LOGIN", "LOGIN_USER", "new"));
    EXPECT_FALSE(profile.Oversized());
    EXPECT_EQ(ReadFile(path), "[CU_LOGIN]\nLOGIN_USER=new\n");
    struct stat kept {};
    ASSERT_EQ(stat((path + ".bad").c_str(), &kept), 0);
    // The full size shows that the old file was kept whole and not cut.
    EXPECT_EQ(kept.st_size, ProfileFile::kMaxBytes + 1);
}

TEST_F(UserFilesTest, ProfileKeepsSectionsKeysAndOtherLines) {
    std::string path = home + "/profile.ini";
    { std::ofstream(path) << "; note\n[Other]\nkeep=1\n\n[CU_LOGIN]\nServer = 10.0.0.1\n\n[Tail]\nx=y\n"; }
    ProfileFile profile(path);
    // Section and key names match in either case, and the spaces around the equals sign are not
    // part of the value.
    EXPECT_EQ(profile.GetString("cu_login", "SERVER"), "10.0.0.1");
    EXPECT_EQ(profile.GetString("CU_LOGIN", "missing", "dflt"), "dflt");
    // The key exists in another section, which must not be searched.
    EXPECT_EQ(profile.GetString("Nope", "keep", "d"), "d");
    EXPECT_EQ(profile.GetInt("Other", "keep", 7), 1);
    EXPECT_EQ(profile.GetInt("Other", "none", 7), 7);

    // A new key goes after the last entry of its section, ahead of the blank line that separates
    // it from the next.
    EXPECT_TRUE(profile.SetString("CU_LOGIN", "User", "admin"));
    EXPECT_TRUE(profile.SetString("cu_login", "server", "10.0.0.2"));
    // A missing section is added at the end. The value may hold an equals sign because a line is
    // split at its first one.
    EXPECT_TRUE(profile.SetString("New", "k", "v=w"));
    // Removing the last key leaves the empty [Tail] header in place.
    EXPECT_TRUE(profile.DeleteKey("Tail", "x"));
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(profile.DeleteKey("Tail", "absent"));
    EXPECT_EQ(ReadFile(path),
              "; note\n[Other]\nkeep=1\n\n[CU_LOGIN]\nserver=10.0.0.2\nUser=admin\n\n[Tail]\n[New]\nk=v=w\n");
    EXPECT_EQ(profile.GetString("New", "k"), "v=w");
    EXPECT_EQ(ModeOf(path), 0600);

    // Nothing can add lines or sections through a name or a value.
    struct Bad {
        const char* section;
        const char* key;
        const char* value;
    } bad[] = {{"CU_LOGIN", "User", "x\n[CU_LOGIN]\nPassword=1"},
               {"CU_LOGIN", "a\nb", "v"},
               {"A]", "k", "v"},
               {"CU_LOGIN", "k=v", "v"},
               {"", "k", "v"},
               {"S", "", "v"},
               {"S", "k", "v\r"}};
    // Line breaks, a closing bracket in a section, an equals sign in a key, and empty names would
    // each change how the file is read back, so the write is refused.
    for (const Bad& b : bad) EXPECT_FALSE(profile.SetString(b.section, b.key, b.value)) << b.key;
    // The first bad case aimed at this very key; its earlier value must be intact.
    EXPECT_EQ(profile.GetString("CU_LOGIN", "User"), "admin");

    // No such file exists yet; the first SetString creates it.
    ProfileFile fresh(home + "/cfg-new.ini");
    EXPECT_TRUE(fresh.SetString("S", "k", "v"));
    EXPECT_EQ(ReadFile(home + "/cfg-new.ini"), "[S]\nk=v\n");
    EXPECT_EQ(DefaultProfilePath(), home + "/cfg/zevo/profile.ini");
}

TEST_F(UserFilesTest, ProtectedDataOpensOnlyWithTheUsersKey) {
    const std::string secret = "pass\xE5\xAF\x86word";
    std::vector<uint8_t> plain(secret.begin(), secret.end());
    std::vector<uint8_t> sealed;
    ASSERT_TRUE(ProtectData(plain, sealed));
    // The plain bytes must not show through in the sealed form.
    EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("pass"), std::string::npos);
    // The key file exists by now because sealing created it in the fresh home.
    EXPECT_EQ(ModeOf(DefaultDataKeyPath()), 0600);

    std::vector<uint8_t> again;
    ASSERT_TRUE(ProtectData(plain, again));
    EXPECT_NE(again, sealed);  // a fresh nonce each time

    std::vector<uint8_t> opened;
    ASSERT_TRUE(UnprotectData(sealed, opened));
    EXPECT_EQ(opened, plain);

    std::vector<uint8_t> tampered = sealed;
    // A single flipped bit in the last byte must be noticed, not yield altered text.
    tampered.back() ^= 1;
    EXPECT_FALSE(UnprotectData(tampered, opened));
    // Cut short and empty input must fail cleanly as well.
    std::vector<uint8_t> cut(sealed.begin(), sealed.begin() + 20);
    EXPECT_FALSE(UnprotectData(cut, opened));
    EXPECT_FALSE(UnprotectData({}, opened));

    // A protector with a different key file stands for another user; data sealed with the default
    // key must stay closed to it.
    DataProtector other(home + "/other.key");
    EXPECT_FALSE(other.Unprotect(sealed, opened));

    // A key file others could read is not trusted.
    chmod(DefaultDataKeyPath().c_str(), 0644);
    EXPECT_FALSE(UnprotectData(sealed, opened));
    // Sealing stops too, so no new data is put under a key that others could have read.
    EXPECT_FALSE(ProtectData(plain, again));
}

TEST_F(UserFilesTest, SingleInstanceLockExcludesOtherProcesses) {
    using Outcome = SingleInstanceLock::Outcome;
    SingleInstanceLock first;
    // The backslash cannot stay in a file name part, so it turns into an underscore, as the path
    // below shows.
    ASSERT_EQ(first.Acquire("Global\\ZevoClientMutex"), Outcome::Acquired);
    EXPECT_EQ(ModeOf(home + "/run/zevo/Global_ZevoClientMutex.lock"), 0600);

    // The child's exit status is the outcome it saw.
    auto childSees = [] {
        pid_t pid = fork();
        if (pid == 0) {
            SingleInstanceLock second;
            // _exit skips the destructors and exit handlers copied from the parent, so the child
            // neither runs the rest of the test program nor lets go of the lock through its copy
            // of first.
            _exit(static_cast<int>(second.Acquire("Global\\ZevoClientMutex")));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no outcome to report and counts as Failed.
        return WIFEXITED(status) ? static_cast<Outcome>(WEXITSTATUS(status)) : Outcome::Failed;
    };
    EXPECT_EQ(childSees(), Outcome::HeldElsewhere);
    SingleInstanceLock sameProcess;
    // A second object in the same process is shut out too, which a lock owned by the process as a
    // whole would not do.
    EXPECT_EQ(sameProcess.Acquire("Global\\ZevoClientMutex"), Outcome::HeldElsewhere);
    first.Release();
    // The child takes the free lock, and its exit gives it up again, so the next Acquire here can
    // succeed.
    EXPECT_EQ(childSees(), Outcome::Acquired);
    EXPECT_EQ(sameProcess.Acquire("Global\\ZevoClientMutex"), Outcome::Acquired);
}

TEST_F(UserFilesTest, SingleInstanceLockSaysWhyItCouldNotBeMade) {
    SingleInstanceLock lock;
    // The folder is left missing, so the lock file cannot be created. The outcome must be Failed,
    // not HeldElsewhere, and the error must carry both the full path and the system's reason.
    const std::string missing = home + "/no-such-folder";
    EXPECT_EQ(lock.Acquire("ZevoClient", missing), SingleInstanceLock::Outcome::Failed);
    EXPECT_NE(lock.Error().find(missing + "/ZevoClient.lock"), std::string::npos) << lock.Error();
    EXPECT_NE(lock.Error().find("No such file or directory"), std::string::npos) << lock.Error();
    EXPECT_FALSE(lock.IsHeld());
}

}  // namespace
