/*
 * Runs the Python RTSP server as a child process and learns its port from the child's standard
 * output. Start builds the command line from the options, forks, and reads the pipe until a PORT
 * line, a MISSING line, the end of output or the deadline; only a non-zero port counts as success.
 * Url and Answers then use that port, so they are of use only after Start has succeeded. Stop ends
 * the child, and Start and the destructor both go through it, so one object has at most one
 * server.
 */
#include "RtspTestServer.h"

#include "ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

const char kPackages[] =
    "python3-gi, gir1.2-gst-rtsp-server-1.0, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, "
    "gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav (scripts/bootstrap.sh installs them)";

}  // namespace

RtspTestServer::RtspTestServer(RtspTestServerOptions options) : m_options(std::move(options)) {}

RtspTestServer::~RtspTestServer() { Stop(); }

// The path is a macro the build has to define for this source file.
std::string RtspTestServer::ScriptPath() { return RTSP_TEST_SERVER_SCRIPT; }

std::string RtspTestServer::Url(bool withCredentials) const {
    // With the default options this gives "user:secret@". The text goes in as it is, without
    // percent-encoding, so a name or password holding "@", ":" or "/" would change how the URL is
    // read.
    std::string credentials = withCredentials ? m_options.user + ":" + m_options.password + "@" : "";
    return "rtsp://" + credentials + "127.0.0.1:" + std::to_string(m_port) + m_options.path;
}

bool RtspTestServer::Start(std::string& error) {
    // Ends a server left from an earlier Start, so its process id is not lost when m_pid is
    // overwritten.
    Stop();
    const char* python = "/usr/bin/python3";  // Debian's own: python3-gi lives there
    if (access(python, X_OK) != 0) {
        error = std::string("/usr/bin/python3 is missing; install python3 and ") + kPackages;
        return false;
    }
    std::vector<std::string> arguments = {
        python,
        ScriptPath(),
        "--port=0",
        "--path=" + m_options.path,
        "--auth=" + m_options.auth,
        "--user=" + m_options.user,
        "--password=" + m_options.password,
        "--session-timeout=" + std::to_string(m_options.sessionTimeout),
        "--width=" + std::to_string(m_options.width),
        "--height=" + std::to_string(m_options.height),
        "--fps=" + std::to_string(m_options.fps),
        "--key-interval=" + std::to_string(m_options.keyInterval),
        "--audio=" + m_options.audio,
        "--audio-wave=" + m_options.audioWave,
        "--transport=" + m_options.transport,
        "--file=" + m_options.file,
    };
    // These two are bare switches, passed only when the option differs from its default.
    if (m_options.endMarker) arguments.push_back("--end-marker");
    if (!m_options.shared) arguments.push_back("--unshared");
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of other programs this process starts. A stray copy
    // of the write end would hold back the end-of-file that tells of a dead server.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("pipe() failed: ") + std::strerror(errno);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork() failed: ") + std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (pid == 0) {
        // The copy made by dup2 does not carry the close-on-exec flag, so standard output survives
        // execv while the original ends close.
        dup2(pipeFds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        // The pointers refer into arguments, which must stay unchanged until execv; data() is
        // NUL-terminated.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(python, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output the
        // child copied from the test program.
        _exit(127);
    }
    // The parent gives up its write end, or read would never report end-of-file after the child
    // dies.
    close(pipeFds[1]);
    m_pid = pid;
    std::string output;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ok = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{pipeFds[0], POLLIN, 0};
        // Waits in slices of 200 ms, so a silent server cannot hold the loop past the deadline by
        // more than one slice.
        if (poll(&entry, 1, 200) <= 0) continue;
        char buffer[512];
        ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, static_cast<size_t>(got));
        size_t at = output.find("PORT ");
        // Waits for the line's end because a read may split the number: "PORT 85" followed by
        // "54\n" must give 8554, not 85. The 5 skips "PORT " itself.
        if (at != std::string::npos && output.find('\n', at) != std::string::npos) {
            m_port = static_cast<uint16_t>(std::atoi(output.c_str() + at + 5));
            ok = m_port != 0;
            break;
        }
        // A complete line that begins with MISSING is the script's report of absent packages, so
        // there is no point in waiting for the deadline.
        if (output.find('\n') != std::string::npos && output.compare(0, 7, "MISSING") == 0) break;
    }
    close(pipeFds[0]);
    if (!ok) {
        // Ends a child that may still be running without having given a port, so a failed Start
        // leaves Running() false.
        Stop();
        if (output.compare(0, 7, "MISSING") == 0) {
            error = "GStreamer RTSP server unavailable (" + output + "); install " + kPackages;
        } else {
            error = "RTSP test server did not start (output: \"" + output + "\"); it needs " + kPackages;
        }
        return false;
    }
    return true;
}

bool RtspTestServer::Answers(int timeoutMs) const {
    if (m_port == 0) return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The URL goes without credentials. A refusal would still do, since the status line is never
    // looked at.
    const std::string request = "OPTIONS " + Url() + " RTSP/1.0\r\nCSeq: 1\r\n\r\n";
    bool answered = false;
    // MSG_NOSIGNAL turns a connection closed by the server into a failed send instead of a SIGPIPE
    // that would kill the test program. A partial send counts as no answer.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        std::string reply;
        // The time starts once the request is sent, and it covers the wait for the reply.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            reply.append(buffer, static_cast<size_t>(got));
            // The blank line that ends the headers is sought in all the text so far, because it
            // may be split between two reads.
            answered = reply.find("\r\n\r\n") != std::string::npos;
        }
    }
    close(fd);
    return answered;
}

// May be called repeatedly or before any Start, when EndProcess is given -1. Resetting m_pid makes
// Running() false and keeps a later Stop from ending an unrelated process that was given the same
// id.
void RtspTestServer::Stop() {
    EndProcess(m_pid);
    m_pid = -1;
}
