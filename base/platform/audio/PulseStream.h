#pragma once
// One stream to the sound server (PulseAudio, or PipeWire serving its
// protocol) over libpulse's threaded main loop: the user's default server, or
// the one PULSE_SERVER names. Unlike libpulse's simple API every wait here can
// be ended by the calling thread's CAudioInterrupt, and connecting has a time
// limit, so a stalled server holds up at most the thread that uses it, never
// its owner's close. Used by one thread at a time.
#include <pulse/pulseaudio.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

class CPulseStream {
public:
    enum class Direction { Playback, Record };

    CPulseStream() = default;
    ~CPulseStream();
    CPulseStream(const CPulseStream&) = delete;
    CPulseStream& operator=(const CPulseStream&) = delete;

    // Connects within kConnectMs; false when there is no server, it refuses,
    // does not answer in time, or the wait was interrupted.
    bool Connect(Direction direction, const pa_sample_spec& spec, const pa_buffer_attr& buffer, const char* name);
    // Queues all the bytes, waiting while the server's buffer is full.
    bool Write(const void* data, size_t bytes);
    // Fills `data` with recorded bytes, waiting for them.
    bool Read(void* data, size_t bytes);
    // Waits until everything written has been played.
    bool Drain();
    // Ends the stream at once; never waits for the server.
    void Close();

    static constexpr int kConnectMs = 5000;

private:
    enum class Step { Done, Wait, Failed };
    // Runs `step` with the main loop locked until it is done or fails; waits
    // for the server between runs. False when it failed, the thread's
    // interrupt came or `limitMs` (when not negative) passed.
    bool WaitFor(const std::function<Step()>& step, int limitMs = -1);
    bool Usable() const;  // with the main loop locked
    void Notify();

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnStreamRequest(pa_stream* stream, size_t bytes, void* self);
    static void OnOperationDone(pa_stream* stream, int success, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    // A recorded fragment taken from the server and not yet read whole.
    const uint8_t* m_fragment = nullptr;
    size_t m_fragmentLeft = 0;

    std::mutex m_mutex;  // guards m_events
    std::condition_variable m_changed;
    uint64_t m_events = 0;  // one more for every callback of the server
};
