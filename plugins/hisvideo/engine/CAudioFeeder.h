#pragma once
// The audio of a playback of the maker's frames: the play loop queues the
// audio frames it reads from the cache, and a thread of their own ("RecordAudio")
// hands them to the decoder at their own pace, at normal speed with sound on.
//
// Threads: the play loop pushes (and starts the thread at the first frame);
// the owner's seek drops the queue; the play loop, then the owner's Stop, end
// the thread. The queue is under m_mutex; the decoder is set before the first
// push and closed only after Stop.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "plugins/hisvideo/engine/SessionThread.h"

class IZevoPlayCtrl;
struct SessionContext;

class CAudioFeeder {
public:
    // `decoder` is the session's decoder pointer, read as frames go out.
    CAudioFeeder(SessionContext& context, IZevoPlayCtrl* const& decoder) : m_context(context), m_decoder(decoder) {}
    CAudioFeeder(const CAudioFeeder&) = delete;
    CAudioFeeder& operator=(const CAudioFeeder&) = delete;

    // Queues a frame (at most kLimit: the oldest go), starting the thread first.
    void Push(const std::vector<uint8_t>& frame);
    // A seek moved the read position: the queued frames go and reading goes on.
    void DropForSeek();
    // Ends the thread and drops the queue.
    void Stop();

    static constexpr size_t kLimit = 200;

private:
    // How often a paused feeder looks again.
    static constexpr uint32_t kPausedDelayMs = 500;

    void Loop();

    SessionContext& m_context;
    IZevoPlayCtrl* const& m_decoder;
    SessionThread m_thread;
    std::mutex m_mutex;
    std::deque<std::vector<uint8_t>> m_queue;  // under m_mutex
};
