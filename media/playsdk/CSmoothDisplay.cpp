#include "playsdk/CSmoothDisplay.h"

#include "playsdk/SmoothPacer.h"

namespace {

// Longest sleep of an empty ring's thread on the machine's clock; a put or a stop wakes it at once.
constexpr uint32_t kIdleWaitMs = 100;

}  // namespace

CSmoothDisplay::CSmoothDisplay(DrawFunction draw, IClock& clock) : m_draw(std::move(draw)), m_clock(clock) {
    m_arrived.Create(nullptr, 0);
}

void CSmoothDisplay::RequestStop() {
    CZThreadOwner::RequestStop();
    m_arrived.Set();
}

CSmoothDisplay::~CSmoothDisplay() { Stop(); }

void CSmoothDisplay::Start(int32_t pictureLength) {
    if (m_on) return;
    MakeRing(pictureLength);
    StartThread();
}

void CSmoothDisplay::MakeRing(int32_t pictureLength) {
    std::lock_guard<std::mutex> lock(m_ringMutex);
    if (m_ring == nullptr) m_ring = new CPictureBuffer(pictureLength);
}

void CSmoothDisplay::StartThread() {
    m_on = true;
    if (!Started()) {
        ResetStopRequest();
        StartNamedThread("SmoothDisplay", [this] { Run(); });
    }
}

void CSmoothDisplay::Stop() {
    if (!m_on) return;
    m_on = false;
    RequestStop();
    JoinThreads();
    std::lock_guard<std::mutex> lock(m_ringMutex);
    if (m_ring != nullptr) m_ring->Release();
    m_ring = nullptr;
}

void CSmoothDisplay::Put(const DecodedPicture& picture, int32_t keepWidth, int32_t keepHeight) {
    std::lock_guard<std::mutex> lock(m_ringMutex);
    if (m_ring == nullptr) return;
    m_ring->Put(picture, keepWidth, keepHeight);
    m_arrived.Set();
}

size_t CSmoothDisplay::RingBytes() {
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_ring ? m_ring->MemoryBytes() : 0;
}

bool CSmoothDisplay::StopWithin(uint32_t ms) {
    const uint32_t begin = m_clock.TickMs();
    // On the machine's clock the stop event itself times the wait: it wakes at
    // once on stop and costs no wake-up per millisecond. Other clocks (tests)
    // move in 1 ms steps.
    const bool machineTime = &m_clock == &SystemClock();
    for (;;) {
        const uint32_t passed = TickDiff(m_clock.TickMs(), begin);
        if (passed >= ms) return WaitForStop(0) != 0;
        if (machineTime) {
            if (WaitForStop(ms - passed)) return true;
        } else {
            if (WaitForStop(0)) return true;
            m_clock.SleepMs(1);
        }
    }
}

void CSmoothDisplay::Run() {
    // The ring lives until this thread has ended (Stop joins before releasing it).
    CPictureBuffer* ring = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        ring = m_ring;
    }
    CSmoothPacer pacer;
    uint32_t lastShown = 0;
    SmoothPicture picture;
    while (!WaitForStop(0)) {
        int waiting = 0, room = CPictureBuffer::kCapacity;
        if (ring == nullptr || !ring->Take(picture, &waiting, &room)) {
            // Simulated clocks (tests) step the 5 ms poll; the machine's clock sleeps until a put.
            if (&m_clock == &SystemClock())
                m_arrived.Wait(kIdleWaitMs);
            else if (StopWithin(5))
                break;
            continue;
        }
        const uint32_t interval = pacer.Next(picture.counter, picture.TimeMs(), waiting, room);
        const uint32_t passed = TickDiff(m_clock.TickMs(), lastShown);
        if (passed < interval && StopWithin(interval - passed)) break;
        lastShown = m_clock.TickMs();
        m_draw(picture);
    }
}
