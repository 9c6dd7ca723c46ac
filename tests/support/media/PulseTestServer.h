#pragma once
// A headless PulseAudio of the test's own: a native socket in a private
// folder and a pipe sink (8000 Hz, mono, 16-bit, timed by the system clock)
// whose samples the test reads back. PULSE_SERVER is pointed at it while it runs.
// The sink's pipe is read all the time by a thread of its own: a full pipe
// would make the sink drop what is played.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PulseTestServer {
public:
    PulseTestServer();
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    // Empty on success, otherwise why it failed (naming the package when missing).
    std::string Start();
    // The sink's output so far, once `done` says so or `timeoutMs` has passed.
    std::vector<int16_t> ReadSink(bool (*done)(const std::vector<int16_t>& samples, const void* context),
                                  const void* context, int timeoutMs);

private:
    void ReadPipe();

    std::string m_folder;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_more;
    std::vector<int16_t> m_samples;
    pid_t m_pid = -1;
    int m_fifo = -1;
    std::string m_previousServer;
    bool m_hadServer = false;
};
