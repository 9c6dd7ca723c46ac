/*
 * Plays out the audio of a playback on a thread of its own. Push puts whole frames into a bounded
 * queue; Loop takes them one at a time and spaces them by the size of the frame before and the
 * playback speed. State, speed and sound flag are read from the shared context, so a pause or a
 * mute needs no call here.
 */
#include "plugins/hisvideo/engine/CAudioFeeder.h"

#include <cstring>

#include "platform/Clock.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "plugins/hisvideo/engine/SessionContext.h"
#include "stream/ZFrameHeader.h"

void CAudioFeeder::Push(const std::vector<uint8_t>& frame) {
    if (!m_thread.Started()) m_thread.Start("RecordAudio", [this] { Loop(); });
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.size() >= kLimit) m_queue.pop_front();
    m_queue.push_back(frame);
}

void CAudioFeeder::DropForSeek() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_context.readState = 0;
}

// The thread is stopped before the lock is taken, because Loop needs the same mutex to fetch a
// frame.
void CAudioFeeder::Stop() {
    m_thread.Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
}

void CAudioFeeder::Loop() {
    uint32_t delay = 0;
    uint32_t base = 0;
    uint32_t lastDelivery = m_context.clock.TickMs();
    while (!m_thread.StopAsked(delay)) {
        SessionState state = m_context.state;
        if (state == SessionState::kEnded || state == SessionState::kStopping) break;
        if (state == SessionState::kPaused || m_context.readState == 2) {
            delay = kPausedDelayMs;
            continue;
        }
        std::vector<uint8_t> frame;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_queue.empty()) {
                frame = std::move(m_queue.front());
                m_queue.pop_front();
            }
        }
        if (frame.size() < sizeof(ZFrameHeader)) {
            delay = 5;
            continue;
        }
        ZFrameHeader header;
        std::memcpy(&header, frame.data(), sizeof header);
        float speed = m_context.speed;
        // The first frame finds base 0 and goes out at once. After a payload above 160 bytes the
        // gap at normal speed is 40 * 0.7 = 28 ms, less the time already gone; at double speed it
        // is 14 ms.
        int wait =
            static_cast<int>(base / speed * 0.7f) - static_cast<int>(TickDiff(m_context.clock.TickMs(), lastDelivery));
        if (header.payloadLength > 160)
            base = 40;
        else if (header.payloadLength > 0)
            base = 20;
        if (wait > 0 && m_thread.StopAsked(static_cast<uint32_t>(wait))) break;
        // A frame that is not played is still taken and timed, so the queue keeps moving while the
        // sound is off.
        if (speed == 1.0f && m_context.sound && m_decoder)
            m_decoder->InputData(frame.data(), static_cast<int32_t>(header.payloadLength + sizeof header),
                                 static_cast<int32_t>(header.frameType));
        lastDelivery = m_context.clock.TickMs();
        delay = 0;
    }
}
