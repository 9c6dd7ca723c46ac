/*
 * Moves microphone blocks through a queue between two threads: Record reads and pushes them,
 * Deliver pops, numbers and hands them to the callback. Close stops both threads before it clears
 * the state they share.
 */
#include "talk/zevotalk/CWaveCapture.h"

#include <vector>

#include "common/DebugPrintf.h"
#include "talk/zevotalk/TalkErrors.h"

CWaveCapture::~CWaveCapture() { Close(); }

int CWaveCapture::Open(CaptureBlockCallback callback, void* user, uint32_t sampleRate, uint32_t blockBytes) {
    Close();
    if (callback == nullptr || sampleRate == 0 || blockBytes < 2) return kTalkBadArgument;
    if (!m_input.Open(sampleRate, 1, blockBytes, "talk")) {
        DebugPrintf("waveInOpen err = %d\n", -1);
        return kTalkDeviceOpen;
    }
    m_callback = callback;
    m_user = user;
    m_blockBytes = blockBytes;
    // 320 bytes at 8000 Hz are 160 samples, so 160 * 1000 / 8000 = 20 ms.
    m_blockMs = blockBytes / 2 * 1000 / sampleRate;
    m_stopping = false;
    ResetStopRequest();
    m_interrupt.Reset();
    // If only the second thread fails to start, Close ends the first one.
    if (!StartNamedThread("talk_record", [this] { Record(); }) ||
        !StartNamedThread("talk_deliver", [this] { Deliver(); })) {
        DebugPrintf("waveInStart err = %d\n", -1);
        Close();
        return kTalkStart;
    }
    return kTalkOk;
}

void CWaveCapture::Close() {
    // The flag is set before the threads are woken, so that they leave their loops instead of
    // waiting again.
    m_stopping = true;
    RequestStop();
    m_interrupt.Interrupt();
    m_queue.Wake();
    JoinThreads();
    // Input, queue and callback are used by the threads, so they are reset only after the join.
    m_input.Close();
    m_queue.Clear();
    m_callback = nullptr;
    m_user = nullptr;
}

void CWaveCapture::Record() {
    CAudioInterrupt::Scope interruptible(m_interrupt);
    std::vector<uint8_t> block(m_blockBytes);
    while (!m_stopping) {
        if (!m_input.Read(block.data(), block.size())) {
            DebugPrintf("OnWaveInFunc: read failed\n");
            return;
        }
        // An overflow is only logged and recording goes on.
        if (m_queue.Push(block.data(), block.size())) DebugPrintf("audio overflow!\n");
    }
}

void CWaveCapture::Deliver() {
    uint32_t number = 0, time = 0;
    std::vector<uint8_t> block;
    while (!m_stopping) {
        if (!m_queue.Pop(block, std::chrono::milliseconds(100))) continue;
        // Close may have begun while Pop waited, and a block taken then is dropped.
        if (m_stopping) return;
        ++number;
        time += m_blockMs;
        m_callback(number, time, block.data(), static_cast<uint32_t>(block.size()), m_user);
    }
}
