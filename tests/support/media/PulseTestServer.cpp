/*
 * Runs a private PulseAudio process for a test and collects what its pipe sink plays. Start writes
 * a configuration, forks the server, waits until its socket and pipe exist, then starts the reader
 * thread and points client programs at the socket through the environment. The reader turns pipe
 * bytes into m_samples under m_mutex and wakes ReadSink, which waits on the same data. Stall and
 * Resume freeze and continue the process with signals, with a timer thread to bound the freeze.
 */
#include "PulseTestServer.h"

#include "TestMedia.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

PulseTestServer::PulseTestServer() {
    char pattern[] = "/tmp/zevo-pulse-XXXXXX";
    if (mkdtemp(pattern) != nullptr) m_folder = pattern;
}

// Teardown order matters: the reader is joined before its descriptor is closed, so it cannot poll
// a number that has been reused.
PulseTestServer::~PulseTestServer() {
    m_stop = true;
    if (m_reader.joinable()) m_reader.join();
    if (m_fifo >= 0) close(m_fifo);
    if (m_pid > 0) {
        // A process held by SIGSTOP does not act on SIGTERM until it is continued, so waitpid
        // would hang. Resume also joins the limit thread, which still uses m_pid.
        Resume();
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    for (const SavedVariable& saved : m_saved) {
        if (saved.existed)
            setenv(saved.name.c_str(), saved.value.c_str(), 1);
        else
            unsetenv(saved.name.c_str());
    }
    if (!m_folder.empty()) {
        int status = 0;
        RunCommand("rm -rf '" + m_folder + "'", &status);
    }
}

std::string PulseTestServer::Start() {
    std::string missing = MissingProgram("/usr/bin/pulseaudio", "pulseaudio");
    if (!missing.empty()) return missing;
    if (m_folder.empty()) return "no temporary folder";
    const std::string socket = m_folder + "/native", fifo = m_folder + "/sink.fifo", config = m_folder + "/test.pa";
    mkdir((m_folder + "/runtime").c_str(), 0700);
    {
        // The enclosing block closes the stream, so the configuration is on disk before the child
        // reads it.
        std::ofstream out(config);
        out << "load-module module-native-protocol-unix socket=" << socket << " auth-anonymous=1\n"
            << "load-module module-pipe-sink sink_name=zevo_test file=" << fifo
            << " format=s16le rate=8000 channels=1 use_system_clock_for_timing=yes\n"
            << "set-default-sink zevo_test\n";
    }
    m_pid = fork();
    if (m_pid == 0) {
        // Its own home and runtime folder, so it works as root and beside other servers.
        setenv("HOME", m_folder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_folder + "/runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execl("/usr/bin/pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
              "--disable-shm=yes", "--system=no", "-F", config.c_str(), nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    if (m_pid < 0) return "fork failed";
    // The server is ready once its socket and the sink's pipe exist.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    struct stat info {};
    while (stat(socket.c_str(), &info) != 0 || stat(fifo.c_str(), &info) != 0) {
        int status = 0;
        // WNOHANG only looks. Once the child is reaped its number may be reused, so m_pid is reset
        // to keep the destructor from signalling a stranger.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return "pulseaudio exited at start";
        }
        if (std::chrono::steady_clock::now() > deadline) return "pulseaudio did not start within 20 s";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // With O_NONBLOCK, opening a pipe for reading returns at once, even with no writer yet.
    m_fifo = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (m_fifo < 0) return "cannot open the sink's pipe";
    m_reader = std::thread([this] { ReadPipe(); });
    PointClientsHere("PULSE_SERVER", "unix:" + socket);
    PointClientsHere("PULSE_COOKIE", m_folder + "/client.cookie");
    return {};
}

void PulseTestServer::PointClientsHere(const char* name, const std::string& value) {
    // The old value is copied into m_saved before setenv, which may invalidate the pointer getenv
    // gave.
    const char* previous = getenv(name);
    m_saved.push_back(SavedVariable{name, previous != nullptr, previous != nullptr ? previous : ""});
    setenv(name, value.c_str(), 1);
}

void PulseTestServer::Stall(int limitMs) {
    Resume();
    if (m_pid <= 0 || kill(m_pid, SIGSTOP) != 0) return;
    m_stalled = true;
    m_stallLimit = std::thread([this, limitMs] {
        std::unique_lock<std::mutex> lock(m_stallMutex);
        // The predicate covers a Resume that comes before the wait begins, as well as spurious
        // wakeups. Either way this thread sends SIGCONT, so the server runs again once Resume has
        // joined it.
        m_stallEnded.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return !m_stalled; });
        m_stalled = false;
        kill(m_pid, SIGCONT);
    });
}

bool PulseTestServer::StillStalled() {
    std::lock_guard<std::mutex> lock(m_stallMutex);
    return m_stalled;
}

void PulseTestServer::Resume() {
    {
        std::lock_guard<std::mutex> lock(m_stallMutex);
        m_stalled = false;
    }
    m_stallEnded.notify_all();
    if (m_stallLimit.joinable()) m_stallLimit.join();
}

void PulseTestServer::ReadPipe() {
    std::string pending;
    while (!m_stop) {
        pollfd p{m_fifo, POLLIN, 0};
        // The 50 ms timeout bounds how long a stop request goes unnoticed while the sink is
        // silent.
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[8192];
        ssize_t got = read(m_fifo, buffer, sizeof buffer);
        if (got <= 0) continue;
        pending.append(buffer, static_cast<size_t>(got));
        // A read may end in the middle of a sample. With 5 bytes pending, 2 samples are decoded, 4
        // bytes erased and the odd one kept for the next read. The low byte comes first: 0x34 0x12
        // gives 0x1234.
        const size_t whole = pending.size() / 2;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (size_t i = 0; i < whole; ++i)
                m_samples.push_back(static_cast<int16_t>(uint8_t(pending[2 * i]) | (uint8_t(pending[2 * i + 1]) << 8)));
        }
        pending.erase(0, whole * 2);
        m_more.notify_all();
    }
}

// `done` runs with m_mutex held, so it must not call ReadSink itself. Samples are not consumed:
// the result is a copy of everything since Start, also after a timeout.
std::vector<int16_t> PulseTestServer::ReadSink(bool (*done)(const std::vector<int16_t>&, const void*),
                                               const void* context, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_more.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(m_samples, context); });
    return m_samples;
}
