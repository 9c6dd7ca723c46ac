#pragma once
// A desktop of a test's own for what opens files and folders: a private
// session bus (no service files, so no real file manager starts; monitors may
// eavesdrop) and a stand-in xdg-open first on the PATH that records what it
// was given. Make it before the first Qt D-Bus use (a global object), so Qt
// only ever sees this bus. Helpers to run dbus-monitor beside it.
#include <QDir>
#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace privatedesktop {

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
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

inline void Stop(pid_t pid) {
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
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:tmpdir="
                              << folder
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        const std::string command = "dbus-daemon --config-file=" + config + " --print-address=1 --print-pid=1 --fork";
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
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\n";
        chmod(script.c_str(), 0700);
        setenv("PATH", (bin + ":" + TextOr(getenv("PATH"), "/usr/bin:/bin")).c_str(), 1);
    }
    ~PrivateDesktop() {
        if (daemonPid > 0) kill(daemonPid, SIGTERM);
        if (!folder.empty()) QDir(QString::fromStdString(folder)).removeRecursively();
    }
    static std::string TextOr(const char* text, const char* fallback) { return text ? text : fallback; }

    std::string folder;
    std::string address;
    std::string log;
    std::string error;
    pid_t daemonPid = -1;
};


}  // namespace privatedesktop
