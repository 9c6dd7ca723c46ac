#pragma once
// A headless PulseAudio of the test's own: a native socket in a private
// folder and a pipe sink (8000 Hz, mono, 16-bit, timed by the system clock)
// whose samples the test reads back. PULSE_SERVER is pointed at it while it
// runs, and PULSE_COOKIE at a file in its folder: the clients (ours, pactl,
// pacat) would otherwise create a cookie in the user's settings folder. Its
// folder, with everything the server and its clients made there, goes with it.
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
    // The server's private folder (runtime folder, state, cookies).
    const std::string& Folder() const { return m_folder; }
    // The sink's output so far, once `done` says so or `timeoutMs` has passed.
    std::vector<int16_t> ReadSink(bool (*done)(const std::vector<int16_t>& samples, const void* context),
                                  const void* context, int timeoutMs);
    // Stops the server's process (SIGSTOP), as a hung sound server: it answers
    // nothing and takes no sound until Resume, or at most `limitMs` (so what
    // waits for it for ever shows as a slow step instead of a hung test).
    void Stall(int limitMs);
    // Whether the server is still stopped: false once Resume ran or the limit passed.
    bool StillStalled();
    void Resume();

private:
    void ReadPipe();

    std::string m_folder;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_more;
    std::vector<int16_t> m_samples;
    pid_t m_pid = -1;
    std::mutex m_stallMutex;
    std::condition_variable m_stallEnded;
    bool m_stalled = false;
    std::thread m_stallLimit;
    int m_fifo = -1;
    // The environment as it was before Start pointed the clients here.
    struct SavedVariable {
        std::string name;
        bool existed;
        std::string value;
    };
    void PointClientsHere(const char* name, const std::string& value);
    std::vector<SavedVariable> m_saved;
};
