// The single-instance launcher as two real processes: the second start hands
// its file to the first and ends with 0; the hand-over socket lives in the
// user's private folder, and another user can neither reach it nor be heard.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "ChildProcess.h"
#include "TestMedia.h"
#include "indieplayer/CHandOverServer.h"
#include "indieplayer/HandOver.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/DispatchUntil.h"

#include <QLocalSocket>

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

const std::string kLauncher = ZEVO_BIN_DIR "/ZevoIndiePlayer";

// The next line of the child's output that starts with `prefix`, or "".
std::string LineStartingWith(ChildProcess& child, const std::string& prefix) {
    std::string line;
    while (child.ReadLine(line, 30000))
        if (line.rfind(prefix, 0) == 0) return line;
    return "";
}

// Connects to a local socket as another user in a child process; whether it got through.
bool OtherUserConnects(const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(2);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        _exit(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not become another user";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether another user may reach `path`: every folder on the way lets others in.
bool OthersReach(const std::string& path) {
    for (std::filesystem::path folder = std::filesystem::path(path).parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
        if (folder == folder.root_path()) break;
    }
    return true;
}

// A copy of the installation folder another user can run: a clone may sit in
// a folder only its owner enters (a home of mode 700), where that user could
// load neither the programs nor their libraries. Empty when it fails.
std::string StageInstallation(const TempFolder& stage) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ZEVO_BIN_DIR, error)) {
        // Logs an earlier run left are no part of what runs.
        if (entry.path().filename() == "log") continue;
        std::filesystem::copy(entry.path(), std::filesystem::path(stage.Path()) / entry.path().filename(),
                              std::filesystem::copy_options::recursive, error);
        if (error) return "";
    }
    std::filesystem::create_directory(stage.Path() + "/log", error);
    if (error || chmod(stage.Path().c_str(), 0755) != 0 || !OthersReach(stage.File("ZevoIndiePlayer"))) return "";
    return stage.File("ZevoIndiePlayer");
}

}  // namespace

class IndiePlayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
        chmod(m_runtime.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        for (const char* name : {"first.dah", "second.dah"}) ASSERT_EQ(MakeH264(m_files.File(name), 176, 144, 50), "");
    }

    std::string Socket() const { return m_runtime.Path() + "/zevo/player.sock"; }

    TempFolder m_runtime{"indie-runtime"};
    TempFolder m_files{"indie files"};
};


TEST_F(IndiePlayer, ASecondStartHandsItsFileToTheFirstAndEnds) {
    std::string error;
    ChildProcess first;
    ASSERT_TRUE(first.Start({kLauncher, m_files.File("first.dah")}, error)) << error;
    ASSERT_EQ(LineStartingWith(first, "ZevoIndiePlayer: playing"),
              "ZevoIndiePlayer: playing " + m_files.File("first.dah"));

    // The folder and the socket are the user's alone.
    struct stat folder {};
    ASSERT_EQ(stat((m_runtime.Path() + "/zevo").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    struct stat socketStat {};
    ASSERT_EQ(stat(Socket().c_str(), &socketStat), 0);
    EXPECT_TRUE(S_ISSOCK(socketStat.st_mode));
    EXPECT_EQ(socketStat.st_mode & 077, 0u);

    // A path with quotes arrives as given; the player opens it without them.
    const std::string quoted = "\"" + m_files.File("second.dah") + "\"";
    ChildProcess second;
    ASSERT_TRUE(second.Start({kLauncher, quoted}, error)) << error;
    EXPECT_EQ(second.Wait(30000), 0);
    EXPECT_EQ(LineStartingWith(first, "ZevoIndiePlayer: handed over"),
              "ZevoIndiePlayer: handed over " + quoted + " (0)");

    // Without a file a second start only raises the player, and ends with 0.
    ChildProcess bare;
    ASSERT_TRUE(bare.Start({kLauncher}, error)) << error;
    EXPECT_EQ(bare.Wait(30000), 0);

    if (getuid() == 0) {
        EXPECT_FALSE(OtherUserConnects(Socket())) << "another user reaches the player's socket";
    }
    first.Stop();
}

// Without a session folder the launcher keeps its lock and socket in a folder
// of the user's own home: a folder another user made in /tmp under the old
// guessable name cannot keep it from starting, and a home path too long for
// a socket address still takes later starts' files.
class IndiePlayerWithoutSessionFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_STATE_HOME");
        for (const char* name : {"first.dah", "second.dah"}) ASSERT_EQ(MakeH264(m_files.File(name), 176, 144, 50), "");
        chmod(m_files.Path().c_str(), 0755);
    }
    void TearDown() override { setenv("HOME", m_home.c_str(), 1); }

    // A first start of `launcher` plays, listening at `socket`; a second one
    // hands its file over and ends with 0.
    void ExpectHandOver(const std::vector<std::string>& launcher, const std::string& socket) {
        std::string error;
        ChildProcess first;
        std::vector<std::string> command = launcher;
        command.push_back(m_files.File("first.dah"));
        ASSERT_TRUE(first.Start(command, error)) << error;
        ASSERT_EQ(LineStartingWith(first, "ZevoIndiePlayer: playing"),
                  "ZevoIndiePlayer: playing " + m_files.File("first.dah"));
        struct stat socketStat {};
        ASSERT_EQ(stat(socket.c_str(), &socketStat), 0) << "the socket is in the user's own folder";
        EXPECT_TRUE(S_ISSOCK(socketStat.st_mode));
        ChildProcess second;
        command.back() = m_files.File("second.dah");
        ASSERT_TRUE(second.Start(command, error)) << error;
        EXPECT_EQ(second.Wait(30000), 0);
        EXPECT_EQ(LineStartingWith(first, "ZevoIndiePlayer: handed over"),
                  "ZevoIndiePlayer: handed over " + m_files.File("second.dah") + " (0)");
        first.Stop();
    }

    const std::string m_home = getenv("HOME") ? getenv("HOME") : "/root";
    TempFolder m_files{"indie files"};
};

TEST_F(IndiePlayerWithoutSessionFolder, AFolderAnotherUserMadeInTmpDoesNotBlockIt) {
    if (getuid() != 0) GTEST_SKIP() << "runs the launcher as another user, which only root may do";
    // The launcher runs as "nobody"; root made /tmp/zevo-<nobody's id> first.
    const std::string planted = "/tmp/zevo-" + std::to_string(kOtherUser);
    const bool existed = mkdir(planted.c_str(), 0755) != 0;
    struct stat owner {};
    ASSERT_EQ(stat(planted.c_str(), &owner), 0);
    ASSERT_NE(owner.st_uid, kOtherUser) << planted << " is nobody's own: the test cannot plant it";
    // The launcher and its libraries from where "nobody" can reach them.
    TempFolder stage("indie-stage");
    const std::string launcher = StageInstallation(stage);
    ASSERT_NE(launcher, "") << "no copy of " ZEVO_BIN_DIR " another user can run in " << stage.Path();
    TempFolder home("indie-home");
    ASSERT_EQ(chown(home.Path().c_str(), kOtherUser, kOtherUser), 0);
    setenv("HOME", home.Path().c_str(), 1);
    ExpectHandOver({"/usr/bin/setpriv", "--reuid=" + std::to_string(kOtherUser),
                    "--regid=" + std::to_string(kOtherUser), "--clear-groups", launcher},
                   home.Path() + "/.local/state/zevo/run/player.sock");
    struct stat folder {};
    ASSERT_EQ(stat((home.Path() + "/.local/state/zevo/run").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_uid, kOtherUser);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    if (!existed) rmdir(planted.c_str());
}

TEST_F(IndiePlayerWithoutSessionFolder, AHomePathTooLongForASocketAddressWorks) {
    TempFolder base("indie-long-home");
    const std::string home = base.Path() + "/" + std::string(100, 'h');
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    setenv("HOME", home.c_str(), 1);
    const std::string socket = home + "/.local/state/zevo/run/player.sock";
    ASSERT_GT(socket.size(), sizeof(sockaddr_un::sun_path));
    ExpectHandOver({kLauncher}, socket);
}

TEST_F(IndiePlayer, TheHandOverRefusesAnotherUsersConnection) {
    // The server's own check, on a socket another user can reach.
    TempFolder open("indie-open");
    chmod(open.Path().c_str(), 0777);
    const std::string path = open.Path() + "/s.sock";
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    chmod(path.c_str(), 0777);
    ASSERT_EQ(listen(listener, 4), 0);

    int mine = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(mine, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int accepted = accept(listener, nullptr, nullptr);
    EXPECT_TRUE(PeerIsThisUser(accepted));
    close(accepted);
    close(mine);

    if (getuid() != 0) GTEST_SKIP() << "a second user's connection needs a test run as root (to become nobody)";
    std::thread other([&] { EXPECT_TRUE(OtherUserConnects(path)); });
    accepted = accept(listener, nullptr, nullptr);
    EXPECT_FALSE(PeerIsThisUser(accepted));
    close(accepted);
    other.join();
    close(listener);
}

TEST(HandOverMessage, IsTheLengthThenThePathCutAtItsLimit) {
    EXPECT_EQ(HandOverMessage("/a"), std::string("\x02\x00\x00\x00/a", 6));
    const std::string message = HandOverMessage(std::string(5000, 'x'));
    EXPECT_EQ(message.size(), 4 + kMaxHandOverBytes);
    EXPECT_EQ(message.substr(0, 4), std::string("\x00\x10\x00\x00", 4));
    EXPECT_FALSE(HandOverToRunningPlayer("/nonexistent/player.sock", "/a", 1000));
    EXPECT_FALSE(HandOverToRunningPlayer("", "/a", 1000));
}

namespace {

// Runs `client` on a thread of its own while this thread serves the server.
void WhileServing(const std::function<void()>& client) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
        client();
        done = true;
    });
    DispatchUntil([&] { return done.load(); }, 30);
    thread.join();
}

}  // namespace

TEST(HandOverServer, AMessageTooLongIsDroppedAndTheNextOneStillArrives) {
    TempFolder folder("indie-server");
    const std::string path = folder.Path() + "/player.sock";
    std::vector<std::string> received;
    CHandOverServer server([&](const std::string& handed) { received.push_back(handed); });
    ASSERT_TRUE(server.Listen(path));

    // A length beyond the limit: the player drops the connection at once
    // rather than wait for gigabytes.
    bool dropped = false;
    WhileServing([&] {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(path));
        if (!socket.waitForConnected(5000)) return;
        socket.write("\xff\xff\xff\xff/etc/passwd", 15);
        socket.waitForBytesWritten(5000);
        dropped = socket.waitForDisconnected(5000) && socket.bytesAvailable() == 0;
    });
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(received.empty());

    // A second start's message after it (a path with a space and quotes).
    bool handed = false;
    WhileServing([&] { handed = HandOverToRunningPlayer(path, "\"/rec/a b.mkv\"", 10000); });
    EXPECT_TRUE(handed);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "\"/rec/a b.mkv\"");
}
