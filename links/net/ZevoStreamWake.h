#pragma once
// Shortens the wait of polled steps. A polled step is tried again at its
// stream's poll interval; when what it waits for happens earlier (bytes came
// into a ring it reads, room or data in a ring it writes, work queued by the
// owner) a wake makes it due at once. The intervals stay the upper bound: a
// missed wake costs time, never a step.
#include "common/ZevoExport.h"
#include "net/ZevoNet.h"

class IZevoStreamWake {
public:
    // Makes the waiting polled step (direction, phase) of the stream due at
    // once; a step being polled right now is polled again at once if it
    // finds nothing. Nothing happens when the stream waits in another step.
    virtual void WakeStep(IZevoStream* stream, int direction, int phase) = 0;
    // From now on, each time `lower` moved bytes into its receive ring, the
    // receive step of `upper` that reads the ring (phase 1) is woken, and each
    // time it took bytes out of its send ring, the send step of `upper` that
    // writes the ring (phase 0). A null `upper` ends it; call that before
    // `upper` goes.
    virtual void FollowRings(IZevoStream* lower, IZevoStream* upper) = 0;

protected:
    ~IZevoStreamWake() = default;
};

// The wake side of the process's dispatcher, or null for a dispatcher that has none.
ZEVO_EXTERN_C IZevoStreamWake* ZevoStreamWakeOf(IZevoDispatchStream* dispatcher);
