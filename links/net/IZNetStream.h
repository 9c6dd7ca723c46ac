#pragma once
// The TCP data stream of the transport.
#include <cstdint>

#include "common/TavUnknown.h"
#include "net/StreamDataCallback.h"

class IZNetStream : public ITavUnknown {
public:
    // Connects once; 0, or -1 when no connection is made within `timeoutMs`.
    virtual int Connect(const char* host, int port, uint32_t timeoutMs) = 0;
    virtual void Close() = 0;
    // Kept, never called: the stream reads nothing.
    virtual void SetDataCallback(StreamDataCallback callback, void* user) = 0;
    // Queues a copy of the bytes: 0, or -1 when not connected or nothing was
    // sent for 3 s (a sender has to keep its data flowing).
    virtual int Send(const char* data, int length) = 0;

protected:
    virtual ~IZNetStream() = default;
};
