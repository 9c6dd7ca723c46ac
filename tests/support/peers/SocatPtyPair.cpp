#include "SocatPtyPair.h"

#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

SocatPtyPair::~SocatPtyPair() { Stop(); }

bool SocatPtyPair::Start(std::string& error) {
    Stop();
    if (!RequireProgram("/usr/bin/socat", "socat", error)) return false;
    int messages[2];
    if (pipe2(messages, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    m_pid = fork();
    if (m_pid == 0) {
        dup2(messages[1], STDERR_FILENO);
        execl("/usr/bin/socat", "socat", "-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(messages[1]);
    if (m_pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(messages[0]);
        return false;
    }
    // socat names each terminal on a line "... N PTY is /dev/pts/N", then sets
    // the second one raw (a TCSETSW, which waits for that terminal's writers)
    // and only then relays. A test that wrote into a terminal before that could
    // block in its write holding the terminal, and socat in its set-up behind
    // it, for good: the pair is ready once socat says it starts relaying.
    std::string text;
    bool relaying = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!relaying && std::chrono::steady_clock::now() < deadline) {
        pollfd watched{messages[0], POLLIN, 0};
        if (poll(&watched, 1, 200) <= 0) continue;
        char chunk[512];
        const ssize_t got = read(messages[0], chunk, sizeof(chunk));
        if (got <= 0) break;
        text.append(chunk, static_cast<size_t>(got));
        std::string names[2];
        size_t found = 0;
        size_t at = 0;
        while (found < 2 && (at = text.find("PTY is ", at)) != std::string::npos) {
            const size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            names[found++] = text.substr(at + 7, end - at - 7);
            at = end;
        }
        if (found == 2) {
            m_first = names[0];
            m_second = names[1];
        }
        relaying = found == 2 && text.find("starting data transfer loop", at) != std::string::npos;
    }
    close(messages[0]);
    if (!relaying) {
        error = "socat named no terminal pair, or did not start relaying: " + text;
        Stop();
        return false;
    }
    return true;
}

void SocatPtyPair::Stop() {
    EndProcess(m_pid);
    m_pid = -1;
    m_first.clear();
    m_second.clear();
}

int OpenTestTerminal(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    termios line{};
    if (tcgetattr(fd, &line) == 0) {
        cfmakeraw(&line);
        tcsetattr(fd, TCSANOW, &line);
    }
    return fd;
}

bool WriteAll(int fd, const void* data, size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t put = write(fd, bytes, length);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        length -= static_cast<size_t>(put);
    }
    return true;
}
