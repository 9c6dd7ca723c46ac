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
#include "tests/support/peers/PrivateDesktop.h"


namespace {

using privatedesktop::PrivateDesktop;
using privatedesktop::ReadFile;
using privatedesktop::Spawn;
using privatedesktop::Stop;

// Shared by the tests of this program, so the fixture has to clear its log between them.
PrivateDesktop g_desktop;

// Stands in for the desktop's file manager on a second connection to the bus.
class FakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override {
        return "<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
               "<arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method></interface>";
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // False tells QtDBus that the message was not handled.
        if (message.member() != "ShowItems") return false;
        // Stored before the reply goes out, so a test that has seen the answer can read the items
        // at once. With no arguments the list is simply empty.
        items = message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
    QStringList items;
};

// Gives each test its own temporary folder with one small file, while the desktop and its log
// outlive the test. The monitor runs only in tests that call StartMonitor.
class FolderOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.error.empty()) << g_desktop.error;
        // A log left by an earlier test would look like a fallback started by this one.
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
        // A connection that becomes a bus monitor gives up its unique name, and the NameLost it
        // prints shows that it now records. A call made sooner could be missing from the log.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(monitorLog).find("NameLost") != std::string::npos; }, 10000))
            << "dbus-monitor did not start watching: " << ReadFile(monitorLog);
    }
    // Runs after a failed assertion as well, so the monitor does not outlive its test; without
    // StartMonitor the value is still -1.
    void TearDown() override { Stop(monitor); }
    // Waiting this way keeps the event loop running, which the asynchronous reply needs to reach
    // its callback. The 10000 ms are longer than the 5000 ms limit of the call itself, so even a
    // timeout is reported in time.
    bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    QTemporaryDir files;
    std::string file;
    std::string monitorLog;
    pid_t monitor = -1;
};

TEST_F(FolderOpenerTest, WithoutFileManagerTheFolderGoesToXdgOpen) {
    StartMonitor();
    // Stays -1 until the callback runs, which tells "not called yet" apart from the answers 0 and
    // 1.
    int answer = -1;
    ASSERT_TRUE(OpenFolderOfPath(file, [&](bool taken) { answer = taken ? 1 : 0; }));
    ASSERT_TRUE(WaitFor([&] { return answer != -1; }));
    EXPECT_EQ(answer, 0);
    const std::string uri = QUrl::fromLocalFile(QString::fromStdString(file)).toString().toStdString();
    // The monitor is a separate process and may write its line after the callback has already run,
    // hence a second wait.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(monitorLog).find("member=ShowItems") != std::string::npos; }));
    EXPECT_NE(ReadFile(monitorLog).find("string \"" + uri + "\""), std::string::npos) << ReadFile(monitorLog);
    // xdg-open is started detached, so its log can appear later than the answer.
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(g_desktop.log).empty(); }));
    // The fallback receives the folder, not the file.
    EXPECT_EQ(ReadFile(g_desktop.log), files.path().toStdString() + "\n");
}

TEST_F(FolderOpenerTest, AFileManagerOnTheBusShowsTheItem) {
    // A named connection of its own, apart from the shared session bus connection that the code
    // under test uses.
    QDBusConnection fileManager = QDBusConnection::connectToBus(QString::fromStdString(g_desktop.address), "fake-fm");
    ASSERT_TRUE(fileManager.isConnected());
    FakeFileManager fake;
    // The object is registered before the service name, so a caller that finds the name also finds
    // the object.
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

    // Taken down while the fake object still exists: first the name, then the object, then the
    // connection.
    fileManager.unregisterService("org.freedesktop.FileManager1");
    fileManager.unregisterObject("/org/freedesktop/FileManager1");
    QDBusConnection::disconnectFromBus("fake-fm");
}

// The first path has a folder part that does not exist, the other two have no slash at all. Each
// is refused before anything is started, so the log can be checked without waiting.
TEST_F(FolderOpenerTest, AMissingFolderOpensNothing) {
    EXPECT_FALSE(OpenFolderOfPath(files.path().toStdString() + "/gone/cam.mkv"));
    EXPECT_FALSE(OpenFolderOfPath("cam.mkv"));
    EXPECT_FALSE(OpenFolderOfPath(""));
    EXPECT_TRUE(ReadFile(g_desktop.log).empty());
}

}  // namespace
