#pragma once
// Records the microphone in fixed blocks of 16-bit mono PCM and hands each
// block to a callback on a delivery thread of its own, so a slow callback
// never holds the recording. Blocks are numbered from 1; the time counts each
// block's real duration (20 ms blocks: 20, 40, 60; 40 ms blocks: 40, 80, ...).
// Threads: the caller (Open, Close), the recording thread, the delivery thread.
// Close never waits for the sound server: it interrupts a read the recording
// thread is blocked in.
#include <atomic>
#include <cstdint>

#include "common/ZThreadOwner.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioInterrupt.h"
#include "talk/zevotalk/TalkBlockQueue.h"

using CaptureBlockCallback = void (*)(uint32_t number, uint32_t timeMs, const uint8_t* data, uint32_t bytes,
                                      void* user);

class CWaveCapture : public CZThreadOwner {
public:
    CWaveCapture() = default;
    ~CWaveCapture() override;

    // Stops an earlier capture, then records at `sampleRate` in blocks of
    // `blockBytes`. 0, or 4003 (no sound input), 4006 (cannot start).
    int Open(CaptureBlockCallback callback, void* user, uint32_t sampleRate, uint32_t blockBytes);
    // Stops recording and delivery and waits for both threads; safe when closed.
    void Close();

private:
    void Record();
    void Deliver();

    CAudioCapture m_input;
    CTalkBlockQueue m_queue;
    CAudioInterrupt m_interrupt;  // the recording thread's, fired by Close
    std::atomic<bool> m_stopping{false};
    CaptureBlockCallback m_callback = nullptr;
    void* m_user = nullptr;
    uint32_t m_blockBytes = 0;
    uint32_t m_blockMs = 0;
};
