#pragma once
// A peer program run for a test: started with pipes on its standard input and
// output, stopped by its process id (SIGTERM, then SIGKILL) when the object goes.
#include <sys/types.h>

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

// Fails with a message that names the Debian package when `program` is missing.
bool RequireProgram(const char* program, const char* package, std::string& error);
