#pragma once
// A headless PulseAudio of the test's own: a native socket in a private
// folder and a pipe sink (8000 Hz, mono, 16-bit, timed by the system clock)
// whose samples the test reads back. PULSE_SERVER is pointed at it while it runs.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class PulseTestServer {
public:
    PulseTestServer();
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    // Empty on success, otherwise why it failed (naming the package when missing).
    std::string Start();
    // Reads the sink's output until `done` says so or `timeoutMs` has passed.
    std::vector<int16_t> ReadSink(bool (*done)(const std::vector<int16_t>& samples, const void* context),
                                  const void* context, int timeoutMs);

private:
    std::string m_folder;
    pid_t m_pid = -1;
    int m_fifo = -1;
    std::string m_previousServer;
    bool m_hadServer = false;
};
