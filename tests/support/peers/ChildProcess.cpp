/*
 * Runs a program as a child process with pipes on its standard input and output, and ends it
 * again. Start forks and leaves the parent one write end and one read end. The reading methods
 * share the buffer m_pending, so bytes that arrive beyond what one call returns are kept for the
 * next. Wait and Stop both reap the child and reset m_pid, so a process id is not signalled once
 * it may belong to another process. FinishChild chains the calls for a program that takes its
 * input, answers and ends.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
// Never below 0, because poll takes a negative time-out as "wait for ever". Part milliseconds are
// cut off: 0.9 ms left gives 0.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
}  // namespace

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, std::string& error) {
    // An object can be started again: the earlier child is ended and its pipes closed first,
    // otherwise both would leak.
    Stop();
    // Checked before the fork, since a failing exec in the child could only show up later as exit
    // status 127.
    if (argv.empty() || access(argv[0].c_str(), X_OK) != 0) {
        error = (argv.empty() ? std::string("nothing") : argv[0]) + " cannot be run";
        return false;
    }
    int input[2];
    int output[2];
    // Close-on-exec keeps the parent's pipe ends out of this child and of others started later. A
    // stray copy of the write end would keep a child from seeing the end of its input after
    // CloseInput.
    if (pipe2(input, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        close(input[0]);
        close(input[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
        return false;
    }
    if (pid == 0) {
        // The copies made by dup2 do not carry close-on-exec, so these two survive execv. Standard
        // error stays the one of the test.
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        std::vector<char*> args;
        for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit, not exit: the forked copy must not run the test's exit handlers or flush its
        // buffered output a second time.
        _exit(127);
    }
    // The child's ends must go from the parent. With output[1] still open here, the output would
    // never reach its end and ReadToEnd would run into its time-out.
    close(input[0]);
    close(output[1]);
    m_pid = pid;
    m_input = input[1];
    m_output = output[0];
    m_pending.clear();
    return true;
}

// A pipe may take only part of the data: of 100000 bytes, a write that takes 65536 leaves 34464
// for the next round. With the input closed, only a length of 0 succeeds.
bool ChildProcess::WriteInput(const void* data, size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0 && m_input >= 0) {
        const ssize_t written = write(m_input, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return length == 0;
}

void ChildProcess::CloseInput() {
    if (m_input >= 0) close(m_input);
    m_input = -1;
}

// Adds the result of one read to m_pending. False covers time-out, end of output and error alike.
bool ChildProcess::FillOutput(int timeoutMs) {
    if (m_output < 0) return false;
    pollfd entry{m_output, POLLIN, 0};
    if (poll(&entry, 1, timeoutMs) != 1) return false;
    char buffer[4096];
    const ssize_t got = read(m_output, buffer, sizeof buffer);
    if (got <= 0) return false;
    m_pending.append(buffer, static_cast<size_t>(got));
    return true;
}

// Looks in m_pending before polling, so a line already buffered is returned even with a time-out
// of 0. The deadline covers the whole call, however many reads it takes; an unfinished line stays
// buffered.
bool ChildProcess::ReadLine(std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return true;
        }
        if (!FillOutput(MillisecondsLeft(deadline))) return false;
    }
}

// Takes bytes out of m_pending only once all have come, so after a false the next call still finds
// them.
bool ChildProcess::ReadBytes(std::string& bytes, size_t length, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pending.size() < length) {
        if (!FillOutput(MillisecondsLeft(deadline))) return false;
    }
    bytes = m_pending.substr(0, length);
    m_pending.erase(0, length);
    return true;
}

// Does its own reading instead of using FillOutput, because here the end of output means success
// and must be told from a time-out. What earlier calls left in m_pending comes first in the
// result.
bool ChildProcess::ReadToEnd(std::string& bytes, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_output >= 0) {
        pollfd entry{m_output, POLLIN, 0};
        if (poll(&entry, 1, MillisecondsLeft(deadline)) != 1) return false;
        char buffer[65536];
        const ssize_t got = read(m_output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        m_pending.append(buffer, static_cast<size_t>(got));
    }
    bytes = std::move(m_pending);
    m_pending.clear();
    return true;
}

// Checks at least once, even with a time-out of 0. A child ended by a signal gives 128 plus its
// number, so SIGKILL (9) gives 137. -1 also stands for no child to wait for.
int ChildProcess::Wait(int timeoutMs) {
    if (m_pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (MillisecondsLeft(deadline) == 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void ChildProcess::Stop() {
    CloseInput();
    EndProcess(m_pid);
    m_pid = -1;
    if (m_output >= 0) close(m_output);
    m_output = -1;
    m_pending.clear();
}

// True means that socat was started, not that it already listens.
bool StartTcpEcho(ChildProcess& echo, uint16_t port, std::string& error) {
    return echo.Start(
        {"/usr/bin/socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork", "PIPE"}, error);
}

bool FinishChild(ChildProcess& child, const std::vector<std::string>& argv, const std::string& input,
                 std::string& error) {
    if (!input.empty()) child.WriteInput(input.data(), input.size());
    // Has to come before reading: a program that reads its input to the end would not finish until
    // then.
    child.CloseInput();
    std::string output;
    child.ReadToEnd(output, 10000);
    const int status = child.Wait(10000);
    if (status == 0) return true;
    std::string command;
    for (const std::string& word : argv) command += word + " ";
    error = command + "failed with status " + std::to_string(status) + ": " + output;
    return false;
}

void EndProcess(pid_t pid) {
    // kill with 0 would signal the caller's own process group, and with -1 every process it may
    // signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    for (;;) {
        const pid_t ended = waitpid(pid, nullptr, WNOHANG);
        // A negative result means there is no such child left to wait for.
        if (ended == pid || ended < 0) return;
        if (MillisecondsLeft(deadline) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait may block; it removes the zombie.
    waitpid(pid, nullptr, 0);
}

bool RequireProgram(const char* program, const char* package, std::string& error) {
    if (access(program, X_OK) == 0) return true;
    error = std::string(program) + " is missing: install the Debian package " + package +
            " (scripts/bootstrap.sh installs it)";
    return false;
}
