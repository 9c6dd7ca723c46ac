/*
 * Carries an owner's queued buffers down to a socket stream in steps that a dispatcher drives.
 * Poll tries a step, and OnComplete answers whether to repeat it (0), switch to the other phase
 * (1) or close (negative). Sending alternates between phase 1, which fetches a buffer, and phase
 * 0, which writes it out. Shutdown detaches the socket stream under the step mutex before closing
 * and releasing it.
 */
#include "net/CDataIoStream.h"

#include <utility>

#include "net/ZevoStreamWake.h"

CDataIoStream::CDataIoStream(IZevoStream* lower, IZevoDispatchStream* dispatcher, IDataStreamOwner* owner,
                             size_t sendBufferSize)
    : m_lower(lower), m_dispatcher(dispatcher), m_owner(owner), m_send(sendBufferSize, 0) {
    if (m_dispatcher != nullptr) m_dispatcher->AddRef();
    if (m_lower == nullptr) m_closed = true;
}

CDataIoStream::~CDataIoStream() {
    m_closed = true;
    // A wait of 0 skips the loop in ReleaseLower, so destruction never sleeps here.
    ReleaseLower(std::exchange(m_lower, nullptr), SystemClock(), 0);
    if (m_dispatcher != nullptr) m_dispatcher->Release();
}

void CDataIoStream::ReleaseLower(IZevoStream* lower, IClock& clock, uint32_t waitMs) {
    if (lower == nullptr) return;
    lower->Close();
    if (m_dispatcher != nullptr) {
        m_dispatcher->RemoveStream(lower);
        // Its polled steps end at their next try now that it is closed: try them at once.
        if (IZevoStreamWake* wake = ZevoStreamWakeOf(m_dispatcher)) {
            wake->WakeStep(lower, ZEVO_DIR_RECEIVE, 0);
            wake->WakeStep(lower, ZEVO_DIR_SEND, 1);
        }
    }
    // Ours is the last reference once no step of the socket stream is in flight.
    const uint32_t start = clock.TickMs();
    while (TickDiff(clock.TickMs(), start) < waitMs) {
        // The probe counts itself: 2 means our reference plus this one, while a step still in
        // flight holds a third.
        const int32_t count = lower->AddRef();
        lower->Release();
        if (count <= 2) break;
        clock.SleepMs(1);
    }
    lower->Release();
}

// Takes no lock and only sets the flag; the socket stream stays held until Shutdown or the
// destructor.
void CDataIoStream::Close() { m_closed = true; }

void CDataIoStream::Shutdown(IClock& clock, uint32_t waitMs) {
    IZevoStream* lower = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stepMutex);
        m_closed = true;
        m_owner = nullptr;
        lower = std::exchange(m_lower, nullptr);
    }
    // Waited for outside the lock: the dispatcher's workers that run our own
    // steps meanwhile find the stream closed instead of blocking on it.
    ReleaseLower(lower, clock, waitMs);
}

int CDataIoStream::IsActive(int direction, uint32_t ms) {
    std::lock_guard<std::recursive_mutex> lock(m_stepMutex);
    if (m_closed || m_lower == nullptr) return 0;
    return m_lower->IsActive(direction, ms);
}

void CDataIoStream::Post(int direction, int phase) {
    // The dispatcher posts a receive step for every stream it adds; dropping it here keeps an idle
    // direction out of the poll queue.
    if (direction == ZEVO_DIR_RECEIVE && !DrivesReceive()) return;
    if (m_dispatcher != nullptr) m_dispatcher->QueueEvent(this, direction, phase);
}

int CDataIoStream::Fail() {
    m_closed = true;
    return -1;
}

int CDataIoStream::Poll(int direction, int phase) {
    std::lock_guard<std::recursive_mutex> lock(m_stepMutex);
    // The dispatcher reports a negative poll as 0 bytes, which OnComplete turns into Fail.
    if (m_closed || m_lower == nullptr || m_owner == nullptr) return -1;
    if (direction == ZEVO_DIR_RECEIVE) return PollReceive(phase);
    if (phase == 1) {
        m_sendLength = m_owner->FetchQueued(m_send);
        m_written = 0;
        return m_sendLength;
    }
    return m_lower->Write(ZEVO_DIR_SEND, m_send.data() + m_written, m_sendLength - m_written);
}

int CDataIoStream::OnComplete(int direction, int phase, int bytes) {
    if (m_closed || bytes <= 0) return Fail();
    if (direction == ZEVO_DIR_RECEIVE) {
        const int answer = CompleteReceive(phase, bytes);
        return answer < 0 ? Fail() : answer;
    }
    if (phase == 1) return 1;
    // If 600 of 1000 bytes were taken, 0 repeats the write at offset 600 for the other 400.
    m_written += bytes;
    return m_written >= m_sendLength ? 1 : 0;
}

int CDataIoStream::PollReceive(int) { return 0; }

int CDataIoStream::CompleteReceive(int, int) { return -1; }
