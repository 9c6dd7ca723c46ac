#pragma once
// The dispatcher: drives every registered stream through its steps.
#include <cstdint>

#include "net/IZevoStream.h"

// One step in flight, as the dispatcher records it.
struct ZevoIoContext {
    class IZevoStream* stream;
    int32_t direction;
    int32_t phase;
    int32_t bytes;
};

class IZevoDispatchStream {
public:
    virtual int32_t Release() = 0;
    virtual int32_t AddRef() = 0;
    // 0; -1 for a null stream; -3 when a socket cannot be watched.
    virtual int AddStream(IZevoStream* stream) = 0;
    // Closes the stream and drops the reference AddStream took.
    virtual int RemoveStream(IZevoStream* stream) = 0;
    virtual int Reserved4() = 0;
    // Queues a poll of the step, due at once.
    virtual int QueueEvent(IZevoStream* stream, int direction, int phase) = 0;
    // Reports a finished step.
    virtual int PostCompletion(IZevoStream* stream, int direction, int phase, int bytes) = 0;
    virtual ZevoIoContext* AllocIoContext() = 0;
    virtual void FreeIoContext(ZevoIoContext* context) = 0;

protected:
    virtual ~IZevoDispatchStream() = default;
    virtual void Reserved10() {}
};
