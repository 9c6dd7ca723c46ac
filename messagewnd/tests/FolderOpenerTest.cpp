// Opening the folder of a file: the ShowItems call on a private session bus
// (seen by dbus-monitor and answered by a stand-in file manager), and the
// xdg-open fallback (a stand-in on the PATH records what it was given).
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "messagewnd/FolderOpener.h"
#include "platform/ui/testing/QtTestEnvironment.h"

// POSIX leaves this declaration to the program. Spawn passes it on, so a child sees the PATH and
// bus address set by PrivateDesktop.
extern char** environ;

namespace {

// A file that does not exist reads as empty text; the tests use this to tell that xdg-open was not
// run.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts a program found on the PATH with its standard output going to a file, emptied first. The
// argv pointers refer to the strings in args, which must stay alive until posix_spawnp returns.
// Gives -1 when the start fails.
pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Zero and negative ids are turned away because kill would take them as a process group, or with
// -1 as every process it may signal. The wait reaps the child so that no zombie is left.
void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// A session bus of this test's own, with no service files (so no real file
// manager can be started), and a stand-in xdg-open first on the PATH. Set up
// before main, so Qt only ever sees this bus.
struct PrivateDesktop {
    PrivateDesktop() {
        char pattern[] = "/tmp/zevo-folder-test-XXXXXX";
        if (!mkdtemp(pattern)) {
            error = "cannot make a temporary folder";
            return;
        }
        folder = pattern;
        const std::string config = folder + "/bus.conf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the daemon reads it. The eavesdrop rules let dbus-monitor see calls
        // addressed to others.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:tmpdir="
                              << folder
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        const std::string command = "dbus-daemon --config-file=" + config + " --print-address=1 --print-pid=1 --fork";
        // With --fork the started process ends once the daemon runs in the background, so pclose
        // does not wait for the daemon's whole life. The address is read from the first line and
        // the daemon's pid from the second.
        FILE* pipe = popen(command.c_str(), "r");
        char line[512] = {};
        if (pipe && std::fgets(line, sizeof line, pipe)) {
            address = line;
            while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
            if (std::fgets(line, sizeof line, pipe)) daemonPid = std::atoi(line);
        }
        if (pipe) pclose(pipe);
        if (address.empty() || daemonPid <= 0) {
            error = "dbus-daemon did not start: install the Debian package dbus-daemon (and dbus-bin for dbus-monitor)";
            return;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        const std::string bin = folder + "/bin";
        mkdir(bin.c_str(), 0700);
        log = folder + "/xdg-open.log";
        const std::string script = bin + "/xdg-open";
        // Each argument is appended on a line of its own, so the log shows both how many there
        // were and their exact text.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\n";
        chmod(script.c_str(), 0700);
        setenv("PATH", (bin + ":" + TextOr(getenv("PATH"), "/usr/bin:/bin")).c_str(), 1);
    }
    // The forked daemon is not a child of this process, so it is signalled but not waited for. The
    // folder is checked because an empty QDir path means the current directory.
    ~PrivateDesktop() {
        if (daemonPid > 0) kill(daemonPid, SIGTERM);
        if (!folder.empty()) QDir(QString::fromStdString(folder)).removeRecursively();
    }
    // Building a std::string from a null pointer is undefined, and getenv gives null for an unset
    // variable.
    static std::string TextOr(const char* text, const char* fallback) { return text ? text : fallback; }

    std::string folder;
    std::string address;
    std::string log;
    std::string error;
    pid_t daemonPid = -1;
};

PrivateDesktop g_desktop;

// Stands in for the desktop's file manager on a second connection to the bus.
class FakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override {
        return "<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
               "<arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method></interface>";
    }
    // The items are stored before the reply goes out, so they are in place once the caller has its
    // answer. Other methods return false, which tells Qt they were not handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "ShowItems") return false;
        items = message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
    QStringList items;
};

class FolderOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.error.empty()) << g_desktop.error;
        // The log is shared by all tests through g_desktop, so lines from an earlier one must go
        // first.
        std::remove(g_desktop.log.c_str());
        ASSERT_TRUE(files.isValid());
        file = files.path().toStdString() + "/cam 1.mkv";
        std::ofstream(file) << "video";
    }
    // Starts dbus-monitor on the private bus and waits until it watches.
    void StartMonitor() {
        monitorLog = g_desktop.folder + "/monitor.log";
        monitor = Spawn({"dbus-monitor", "--address", g_desktop.address, "interface='org.freedesktop.FileManager1'"},
                        monitorLog);
        ASSERT_GT(monitor, 0) << "dbus-monitor is missing: install the Debian package dbus-bin";
        // On becoming a monitor the connection loses its bus name, and dbus-monitor prints that
        // signal. A call sent earlier could be missing from the log.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(monitorLog).find("NameLost") != std::string::npos; }, 10000))
            << "dbus-monitor did not start watching: " << ReadFile(monitorLog);
    }
    void TearDown() override { Stop(monitor); }
    // qWaitFor runs the event loop while it waits, which lets D-Bus replies and the fake's handler
    // be delivered on this thread.
    bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    QTemporaryDir files;
    std::string file;
    std::string monitorLog;
    pid_t monitor = -1;
};

TEST_F(FolderOpenerTest, WithoutFileManagerTheFolderGoesToXdgOpen) {
    StartMonitor();
    // -1 means not answered yet, 0 not taken by a file manager, 1 taken.
    int answer = -1;
    ASSERT_TRUE(OpenFolderOfPath(file, [&](bool taken) { answer = taken ? 1 : 0; }));
    ASSERT_TRUE(WaitFor([&] { return answer != -1; }));
    EXPECT_EQ(answer, 0);
    const std::string uri = QUrl::fromLocalFile(QString::fromStdString(file)).toString().toStdString();
    // The monitor and xdg-open are processes of their own and may write after the answer has come,
    // so both logs are waited for.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(monitorLog).find("member=ShowItems") != std::string::npos; }));
    EXPECT_NE(ReadFile(monitorLog).find("string \"" + uri + "\""), std::string::npos) << ReadFile(monitorLog);
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(g_desktop.log).empty(); }));
    // Comparing the whole log also proves a single run with a single argument, the folder and not
    // the file.
    EXPECT_EQ(ReadFile(g_desktop.log), files.path().toStdString() + "\n");
}

TEST_F(FolderOpenerTest, AFileManagerOnTheBusShowsTheItem) {
    QDBusConnection fileManager = QDBusConnection::connectToBus(QString::fromStdString(g_desktop.address), "fake-fm");
    ASSERT_TRUE(fileManager.isConnected());
    FakeFileManager fake;
    // The object is registered before the name, so whoever finds the service also finds its
    // object.
    ASSERT_TRUE(fileManager.registerVirtualObject("/org/freedesktop/FileManager1", &fake));
    ASSERT_TRUE(fileManager.registerService("org.freedesktop.FileManager1"));

    // Through a link, the link's target is shown.
    const std::string link = files.path().toStdString() + "/latest.mkv";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    int answer = -1;
    ASSERT_TRUE(OpenFolderOfPath(link, [&](bool taken) { answer = taken ? 1 : 0; }));
    ASSERT_TRUE(WaitFor([&] { return answer != -1; }));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(fake.items, QStringList{QUrl::fromLocalFile(QString::fromStdString(file)).toString()});
    EXPECT_TRUE(ReadFile(g_desktop.log).empty()) << "no fallback when the file manager answered";

    // The bus outlives this test, so the name is given up for the tests that expect no file
    // manager, and the object is unregistered while fake still exists.
    fileManager.unregisterService("org.freedesktop.FileManager1");
    fileManager.unregisterObject("/org/freedesktop/FileManager1");
    QDBusConnection::disconnectFromBus("fake-fm");
}

TEST_F(FolderOpenerTest, AMissingFolderOpensNothing) {
    // Three refusals known at once from the return value: a folder that does not exist, a bare
    // name without a folder, and an empty path.
    EXPECT_FALSE(OpenFolderOfPath(files.path().toStdString() + "/gone/cam.mkv"));
    EXPECT_FALSE(OpenFolderOfPath("cam.mkv"));
    EXPECT_FALSE(OpenFolderOfPath(""));
    EXPECT_TRUE(ReadFile(g_desktop.log).empty());
}

}  // namespace
