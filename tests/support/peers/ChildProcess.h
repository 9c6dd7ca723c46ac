#pragma once
// A peer program run for a test: started with pipes on its standard input and
// output, stopped by its process id (SIGTERM, then SIGKILL) when the object goes.
#include <sys/types.h>

#include <cstdint>

#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs argv[0] (an absolute path). False with a reason when it cannot start.
    bool Start(const std::vector<std::string>& argv, std::string& error);
    // Writes all bytes to the child's standard input.
    bool WriteInput(const void* data, size_t length);
    // Closes the child's standard input (end of file for it).
    void CloseInput();
    // Reads one line of the child's output (without the newline); false when
    // none comes within `timeoutMs` or the output ends.
    bool ReadLine(std::string& line, int timeoutMs);
    // Reads exactly `length` bytes of output; false when they do not come in time.
    bool ReadBytes(std::string& bytes, size_t length, int timeoutMs);
    // Reads the output until the child closes it; false when that takes longer than `timeoutMs`.
    bool ReadToEnd(std::string& bytes, int timeoutMs);
    // Waits for the child to end by itself; its exit status, or -1 after the time-out.
    int Wait(int timeoutMs);
    void Stop();
    pid_t Pid() const { return m_pid; }

private:
    bool FillOutput(int timeoutMs);

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending;  // output read but not yet returned
};

// socat echoing every connection to 127.0.0.1:`port` back to it.
bool StartTcpEcho(ChildProcess& echo, uint16_t port, std::string& error);

// Feeds `input` to the started child, closes its input and waits for its end
// (10 s at most); false, with the command, its status and its output in
// `error`, unless it ended with status 0.
bool FinishChild(ChildProcess& child, const std::vector<std::string>& argv, const std::string& input,
                 std::string& error);

// Asks the process to end (SIGTERM), kills it when it has not ended within
// 2 s, and reaps it.
void EndProcess(pid_t pid);

// Fails with a message that names the Debian package when `program` is missing.
bool RequireProgram(const char* program, const char* package, std::string& error);
