#pragma once
// A channel's sound, played on a thread of its own: writing to the sound
// server waits while the server's buffer is full, and that must never hold up
// the video that the feeding thread decodes.
//
// Hand-off: Queue copies the block (the caller's buffer is read during the
// call only) and returns at once. The sound thread decodes and plays the
// blocks in order through the channel's audio codec, which only that thread
// uses once the codec is open (it also closes it, so the codec's sound stream
// stays with the thread across the codec's reopenings).
// Closing never waits for the sound server: the stop interrupts a write the
// sound thread is blocked in (a stalled or stopped server).
// Bound and drop rule: at most kMaxQueuedBytes of blocks wait; a block that
// does not fit drops the oldest waiting blocks first (counted in the log).
#include "common/ReleasePtr.h"
#include "common/ZThreadOwner.h"
#include "platform/audio/AudioInterrupt.h"
#include "playsdk/CAudioCodec.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class CSoundPlayer : public CZThreadOwner {
public:
    // Four seconds of 8 kHz G.711: a burst of two seconds fits whole.
    static constexpr size_t kMaxQueuedBytes = 32000;

    explicit CSoundPlayer(const AudioCodecApi& api = LibAudToneApi());
    ~CSoundPlayer() override;

    // Opens the codec for the format on the caller's thread and starts the
    // sound thread: 0, -1 when the codec cannot be opened, -100 for no format.
    int32_t Open(const AudioCodecFormat* format);
    // Queues one block for the sound thread: the block's length; -100 without
    // an open codec or without a block; a failure the sound thread met with
    // the blocks before (-1: no sound output or the new format not opened).
    int32_t Queue(const AudioCodecFormat& format, const uint8_t* block, int32_t length);
    // Blocks dropped because the queue was full.
    uint32_t Dropped() const { return m_dropped; }
    // Waits until every queued block has been handed to the codec (tests).
    void WaitIdle();

    void RequestStop() override;

private:
    struct Block {
        AudioCodecFormat format;
        std::vector<uint8_t> bytes;
    };
    void Run();

    ReleasePtr<CAudioCodec> m_codec;
    CAudioInterrupt m_interrupt;  // the sound thread's, fired by the stop
    std::mutex m_mutex;           // guards the queue and the flags below
    std::condition_variable m_changed;
    std::deque<Block> m_blocks;
    size_t m_queuedBytes = 0;
    bool m_stop = false;
    bool m_busy = false;  // the sound thread is playing a block
    bool m_dropping = false;
    std::atomic<bool> m_open{false};
    std::atomic<int32_t> m_lastFailure{0};
    std::atomic<uint32_t> m_dropped{0};
};
