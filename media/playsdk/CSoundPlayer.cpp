/*
 * Passes audio blocks through a bounded queue: the feeding thread appends copies under the mutex,
 * and one sound thread takes them out and decodes each with the mutex released. A single condition
 * variable signals new blocks, idleness and stop. Decoding results come back to the feeder through
 * atomics, so a failure shows up in a later Queue call. Queue refuses blocks until Open has
 * succeeded.
 */
#include "playsdk/CSoundPlayer.h"

#include "common/LogWrite.h"

CSoundPlayer::CSoundPlayer(const AudioCodecApi& api) : m_codec(new CAudioCodec(api)) {}

// Stopped and joined here, while the members that Run uses still exist.
CSoundPlayer::~CSoundPlayer() {
    RequestStop();
    JoinThreads();
    if (m_dropped > 0) LogWrite("sound queue: %u blocks dropped in all", m_dropped.load());
}

int32_t CSoundPlayer::Open(const AudioCodecFormat* format) {
    if (Started()) return -1;
    const int32_t result = m_codec->Open(format);
    if (result != 0) return result;
    m_open = true;
    if (!StartNamedThread("Sound", [this] { Run(); })) {
        m_open = false;
        return -1;
    }
    return 0;
}

int32_t CSoundPlayer::Queue(const AudioCodecFormat& format, const uint8_t* block, int32_t length) {
    if (!m_open || block == nullptr || length <= 0) return -100;
    const size_t bytes = static_cast<size_t>(length);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        uint32_t dropped = 0;
        // With 31,900 bytes waiting, a 320-byte block drops one 320-byte front block, leaving
        // 31,580, and then fits. The empty test ends the loop for a block larger than the whole
        // limit, which is then queued alone.
        while (!m_blocks.empty() && m_queuedBytes + bytes > kMaxQueuedBytes) {
            m_queuedBytes -= m_blocks.front().bytes.size();
            m_blocks.pop_front();
            ++dropped;
        }
        if (dropped > 0) {
            m_dropped += dropped;
            // One line per overflow, not per block: a stalled sound output drops steadily.
            if (!m_dropping) LogWrite("sound queue full: oldest blocks dropped (%u so far)", m_dropped.load());
            m_dropping = true;
        } else {
            m_dropping = false;
        }
        m_blocks.push_back(Block{format, std::vector<uint8_t>(block, block + bytes)});
        m_queuedBytes += bytes;
    }
    m_changed.notify_one();
    // The new block is already queued here, so a negative answer reports earlier trouble, not a
    // refusal.
    const int32_t failure = m_lastFailure;
    return failure < 0 ? failure : length;
}

void CSoundPlayer::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough: the last block may be out of it and still decoding.
    m_changed.wait(lock, [this] { return m_stop || (m_blocks.empty() && !m_busy); });
}

void CSoundPlayer::RequestStop() {
    {
        // Set under the mutex so a waiter cannot miss the stop between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_interrupt.Interrupt();
    CZThreadOwner::RequestStop();
}

void CSoundPlayer::Run() {
    CAudioInterrupt::Scope interruptible(m_interrupt);
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_busy = false;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_stop || !m_blocks.empty(); });
            // Live sound: what still waits at the end is dropped.
            if (m_stop) break;
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
            m_queuedBytes -= block.bytes.size();
            m_busy = true;
        }
        const int32_t result =
            m_codec->Decode(&block.format, block.bytes.data(), static_cast<int32_t>(block.bytes.size()));
        m_lastFailure = result < 0 ? result : 0;
        // A format that could not be reopened leaves no instance: nothing more plays.
        if (result == -1 && !m_codec->IsOpen()) m_open = false;
    }
    // Closed here, on the thread that played through it.
    m_codec.reset();
}
