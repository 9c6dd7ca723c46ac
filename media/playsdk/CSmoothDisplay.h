#pragma once
// Smooth display of one channel: the picture ring and the display thread that
// takes pictures out at the pace of their time stamps and hands each one to
// the channel's drawing. The thread waits out each interval before it draws,
// so it never holds the channel while it waits; with nothing to show it
// sleeps until the next picture arrives. Time comes from an IClock.
#include "common/WinEvent.h"
#include "common/ZThreadOwner.h"
#include "platform/Clock.h"
#include "playsdk/CPictureBuffer.h"

#include <functional>
#include <mutex>

class CSmoothDisplay : public CZThreadOwner {
public:
    // Called on the display thread for every picture due; it takes the channel itself.
    // May take the picture's bytes (giving others back): the picture goes back to the ring only to be refilled.
    using DrawFunction = std::function<void(SmoothPicture& picture)>;

    CSmoothDisplay(DrawFunction draw, IClock& clock);
    ~CSmoothDisplay() override;
    CSmoothDisplay(const CSmoothDisplay&) = delete;
    CSmoothDisplay& operator=(const CSmoothDisplay&) = delete;

    // Makes the ring (for pictures of pictureLength bytes) and starts the thread.
    void Start(int32_t pictureLength);
    // Stops the thread, waiting for it, and releases the ring.
    void Stop();
    bool IsOn() const { return m_on; }

    // From the decoder's picture callback; the picture is dropped when there
    // is no ring. Kept at most keepWidth x keepHeight (0: whole).
    void Put(const DecodedPicture& picture, int32_t keepWidth = 0, int32_t keepHeight = 0);
    // Bytes held by the ring (0 without one).
    size_t RingBytes();

    // The two steps of Start, so a test can fill the ring before the thread runs.
    void MakeRing(int32_t pictureLength);
    void StartThread();
    CPictureBuffer* Ring() { return m_ring; }

    // Also wakes the thread while it waits for a picture.
    void RequestStop() override;

private:
    void Run();
    // True when stop was asked within `ms` of the clock.
    bool StopWithin(uint32_t ms);

    DrawFunction m_draw;
    IClock& m_clock;
    std::mutex m_ringMutex;  // guards the ring pointer against Put while it is released
    CPictureBuffer* m_ring = nullptr;
    CWinEvent m_arrived;  // automatic: set by every put, so an empty ring is waited on, not polled
    bool m_on = false;
};
