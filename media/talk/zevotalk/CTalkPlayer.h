#pragma once
// The playback thread of a talk or of the manager: takes the received blocks
// in order and hands each to the owner's play function, which decodes and
// writes it to the sound output (so the output may wait without holding the
// network thread). Stop never waits for the sound server: it interrupts a
// write the thread is blocked in.
#include <functional>
#include <vector>

#include "common/ZThreadOwner.h"
#include "platform/audio/AudioInterrupt.h"
#include "talk/zevotalk/TalkBlockQueue.h"

class CTalkPlayer : public CZThreadOwner {
public:
    using PlayFunction = std::function<void(const std::vector<uint8_t>& block)>;
    ~CTalkPlayer() override;

    bool Start(const char* name, CTalkBlockQueue& queue, PlayFunction play);
    // Ends the thread and waits for it.
    void Stop();

private:
    CTalkBlockQueue* m_queue = nullptr;
    CAudioInterrupt m_interrupt;  // the thread's, fired by Stop
};
