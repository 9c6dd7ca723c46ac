/*
 * Start makes a temporary folder and a test clip, then forks cvlc on a port chosen beforehand and
 * polls that port until a connection succeeds. The folder and clip serve later starts as well,
 * while the process and the port belong to one launch. Strings and pointer arrays for a child are
 * built before the fork, which leaves the child little more than system calls before it execs. The
 * destructor ends the server before it deletes the folder.
 */
#include "VlcRtspServer.h"

#include "ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/peers/LoopbackPort.h"

namespace {

const char kCvlc[] = "/usr/bin/cvlc";
const char kFfmpeg[] = "/usr/bin/ffmpeg";

// A port nobody listens on right now (VLC takes no port 0); a clash is retried.
uint16_t FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const uint16_t port = BindLoopback(fd);
    // Released before VLC is started, or VLC could not bind the port itself.
    close(fd);
    return port;
}

bool Listening(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// Builds the null-terminated array the exec calls expect. It points into the strings' own buffers,
// so `texts` must outlive it and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs a program to its end; its exit status, or -1.
int RunToEnd(std::vector<std::string> arguments) {
    std::vector<char*> argv = Pointers(arguments);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent; 127 is the
        // shell's status for a command that could not be run.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

}  // namespace

VlcRtspServer::VlcRtspServer(VlcRtspServerOptions options) : m_options(std::move(options)) {}

VlcRtspServer::~VlcRtspServer() {
    Stop();
    // FTW_DEPTH visits a folder's contents before the folder, as remove() deletes only empty ones;
    // FTW_PHYS keeps the walk from following symbolic links.
    if (!m_folder.empty()) nftw(m_folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string VlcRtspServer::Url(bool withCredentials) const {
    std::string credentials = withCredentials ? m_options.user + ":" + m_options.password + "@" : "";
    return "rtsp://" + credentials + "127.0.0.1:" + std::to_string(m_port) + "/test";
}

bool VlcRtspServer::MakeFolder(std::string& error) {
    if (!m_folder.empty()) return true;
    char pattern[] = "/tmp/zevo-vlc-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return false;
    }
    // Set at once, so the destructor removes the folder even when a later step fails.
    m_folder = pattern;
    // The server may run as another user: it reads the clip and writes only its home.
    chmod(m_folder.c_str(), 0755);
    std::string home = m_folder + "/home";
    mkdir(home.c_str(), 0700);
    if (geteuid() == 0) {
        passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            error = "VLC refuses to run as root and there is no user \"nobody\" to run it as";
            return false;
        }
        // Root made the home with mode 0700, so its new user could not write there without this.
        if (chown(home.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            error = std::string("cannot hand VLC's home to nobody: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool VlcRtspServer::MakeClip(std::string& error) {
    if (access(kFfmpeg, X_OK) != 0) {
        error = std::string(kFfmpeg) + " is missing: install the Debian package ffmpeg";
        return false;
    }
    std::string clip = m_folder + "/clip.mp4";
    if (access(clip.c_str(), R_OK) == 0) return true;
    std::string size = std::to_string(m_options.width) + "x" + std::to_string(m_options.height);
    // At 25 frames a second, -g 25 gives a key frame at least once a second, so a client that
    // joins midway soon has a picture it can decode. -bf 0 leaves out B-frames, which keeps the
    // frames in display order.
    int status = RunToEnd({kFfmpeg,    "-nostdin",   "-v",
                           "error",    "-y",         "-f",
                           "lavfi",    "-i",         "testsrc=size=" + size + ":rate=25",
                           "-t",       "45",         "-c:v",
                           "libx264",  "-preset",    "ultrafast",
                           "-g",       "25",         "-bf",
                           "0",        "-profile:v", "baseline",
                           "-pix_fmt", "yuv420p",    clip});
    if (status != 0) {
        error = "ffmpeg could not make the clip for VLC (status " + std::to_string(status) + ")";
        return false;
    }
    // The mode ffmpeg gives the file depends on the umask, and the server's user must be able to
    // read it.
    chmod(clip.c_str(), 0644);
    return true;
}

bool VlcRtspServer::Launch(uint16_t port, std::string& error) {
    std::vector<std::string> arguments = {
        kCvlc,
        "-I",
        "dummy",
        "--no-audio",
        m_folder + "/clip.mp4",
        "--sout",
        "#rtp{sdp=rtsp://127.0.0.1:" + std::to_string(port) + "/test}",
        "--sout-rtsp-user",
        m_options.user,
        "--sout-rtsp-pwd",
        m_options.password,
    };
    std::vector<std::string> environment = {"HOME=" + m_folder + "/home", "PATH=/usr/bin:/bin", "LANG=C"};
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    std::string logPath = m_folder + "/vlc.log";
    bool asNobody = geteuid() == 0;
    // Looked up before the fork, since getpwnam may allocate or lock, which is unsafe in the child
    // of a process with several threads.
    passwd* nobody = asNobody ? getpwnam("nobody") : nullptr;
    uid_t uid = nobody ? nobody->pw_uid : 0;
    gid_t gid = nobody ? nobody->pw_gid : 0;
    if (asNobody && !nobody) {
        error = "VLC refuses to run as root and there is no user \"nobody\" to run it as";
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork() failed: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // Opened while still root: the server's user cannot create files in this folder, but the
        // open descriptor stays usable. O_TRUNC leaves only this launch's messages for LogTail.
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        // The groups go first, because after setuid the process may no longer change them. The
        // getuid check stops a "nobody" whose id is 0.
        if (asNobody && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || getuid() == 0)) {
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    m_pid = pid;
    m_port = port;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Listening(port)) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // waitpid has reaped the child, so its number may be reused and Stop must not act on
            // it.
            m_pid = -1;
            error = "cvlc ended before it listened on port " + std::to_string(port) + ": " + LogTail();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Ends the slow server before Start tries another port; otherwise two could run at once.
    Stop();
    error = "cvlc did not listen on port " + std::to_string(port) + " within 30 s: " + LogTail();
    return false;
}

bool VlcRtspServer::Start(std::string& error) {
    Stop();
    if (access(kCvlc, X_OK) != 0) {
        error = std::string(kCvlc) + " is missing: install the Debian package vlc-bin (and vlc-plugin-base)";
        return false;
    }
    if (!MakeFolder(error) || !MakeClip(error)) return false;
    // Another program may take the port between our look and VLC's bind: try again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        uint16_t port = FreeLoopbackPort();
        if (port != 0 && Launch(port, error)) return true;
    }
    return false;
}

void VlcRtspServer::Stop() {
    EndProcess(m_pid);
    m_pid = -1;
}

std::string VlcRtspServer::LogTail() const {
    std::ifstream in(m_folder + "/vlc.log");
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    // A log of 1000 bytes yields its last 600, from offset 400; a log that cannot be opened yields
    // an empty string.
    return all.size() > 600 ? all.substr(all.size() - 600) : all;
}
