#pragma once
// The two plain byte streams on the transport: a multicast datagram stream
// (the device search sends its packets to a group and receives the answers
// through it) and a TCP data stream (the device API pushes data to a device
// through it). Both queue whole buffers for sending; the multicast stream
// hands what it receives to a data callback.
#include <cstdint>

#include "common/TavUnknown.h"
#include "common/ZevoExport.h"

class IZMulticastStream;

// Runs on a dispatcher thread, never twice at once for one stream; the data
// is valid during the call only. Each call carries one whole datagram, so a
// receiver can drop what does not parse without losing the next datagram.
using StreamDataCallback = void (*)(IZMulticastStream* stream, const char* data, int length, void* user);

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

// Both start with one reference, closed.
ZEVO_EXTERN_C IZMulticastStream* ZevoCreateMulticastStream();
ZEVO_EXTERN_C IZNetStream* ZevoCreateStream();
