/*
 * Runs one thread that pops blocks from the queue and plays them until Stop. The queue must
 * outlive the player, whose destructor still wakes it.
 */
#include "talk/zevotalk/CTalkPlayer.h"

#include <chrono>
#include <utility>

CTalkPlayer::~CTalkPlayer() { Stop(); }

bool CTalkPlayer::Start(const char* name, CTalkBlockQueue& queue, PlayFunction play) {
    // The earlier thread must be gone before its stop request is reset.
    Stop();
    m_queue = &queue;
    ResetStopRequest();
    m_interrupt.Reset();
    return StartNamedThread(name, [this, &queue, play = std::move(play)] {
        CAudioInterrupt::Scope interruptible(m_interrupt);
        std::vector<uint8_t> block;
        while (WaitForStop(0) == 0) {
            if (queue.Pop(block, std::chrono::milliseconds(100))) play(block);
        }
    });
}

void CTalkPlayer::Stop() {
    // The request comes first, so a thread woken by the next two calls sees it.
    RequestStop();
    m_interrupt.Interrupt();
    if (m_queue != nullptr) m_queue->Wake();
    JoinThreads();
}
