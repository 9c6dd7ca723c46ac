#pragma once
// A file port's sound track played on a thread of its own: FFmpeg decodes the
// packets the port hands over (G.711, PCM, AAC, any codec FFmpeg has), they
// are brought to 16-bit samples at the track's own rate (mono, or stereo for
// more channels) and written to the sound output. Writing waits while the
// sound server's buffer is full; that must never hold up the pictures.
//
// Hand-off: Queue copies the packet and returns at once; at most
// kMaxQueuedBytes wait, a packet that does not fit drops the oldest first.
// Flush (a seek) drops what waits and what the decoder holds.
// The sound server is asked once: without it the packets are dropped.
// The destructor ends any wait on the sound server at once and joins.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "common/ZThreadOwner.h"
#include "platform/audio/AudioInterrupt.h"

struct AVCodecParameters;

class CFileSound : private CZThreadOwner {
public:
    // Some seconds of any codec: a stalled sound output loses its oldest packets.
    static constexpr size_t kMaxQueuedBytes = 1 << 20;

    CFileSound();
    ~CFileSound() override;

    // Opens the decoder for the track and starts the thread; false when
    // FFmpeg cannot decode the track.
    bool Start(const AVCodecParameters& codec);
    void Queue(const uint8_t* data, size_t size);
    void Flush();

private:
    void Run();
    void Decode(const std::vector<uint8_t>& packet);
    void Play(const struct AVFrame& frame);

    struct Owners;
    std::unique_ptr<Owners> m_owners;  // decoder, converter, sound output: the sound thread's
    CAudioInterrupt m_interrupt;       // the sound thread's, fired by the destructor
    std::mutex m_mutex;                // guards the queue and the flags below
    std::condition_variable m_changed;
    std::deque<std::vector<uint8_t>> m_packets;
    size_t m_queuedBytes = 0;
    bool m_stop = false;
    bool m_flush = false;
    std::atomic<uint32_t> m_dropped{0};
};
