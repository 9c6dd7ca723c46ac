#pragma once
// The multicast datagram stream of the transport.
#include <cstdint>

#include "common/TavUnknown.h"
#include "net/StreamDataCallback.h"

class IZMulticastStream : public ITavUnknown {
public:
    // Binds `localPort`, joins `groupAddress` and sends to the group on
    // `peerPort`; an open stream is closed first, its queued buffers kept.
    // 0, or -1.
    virtual int Open(int localPort, const char* groupAddress, int peerPort) = 0;
    // Frees what is still queued; no data callback runs once it returns, and
    // the port is free again (within about 200 ms of waiting for the socket's
    // steps in flight).
    virtual void Close() = 0;
    virtual void SetDataCallback(StreamDataCallback callback, void* user) = 0;
    // Queues a copy of the bytes, also while closed (sent once open); always 0.
    virtual int Send(const char* data, int length) = 0;

protected:
    virtual ~IZMulticastStream() = default;
};
