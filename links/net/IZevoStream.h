#pragma once
// A stream the dispatcher drives.
//
// Every stream has two directions, 0 receive and 1 send, and each direction
// cycles through phase 1 then phase 0:
//   receive: phase 1 fills (socket or lower ring), phase 0 delivers
//   send:    phase 1 fetches (ring or owner's queue), phase 0 writes
// A step with a handle waits for its socket; a step without one is polled.
// OnComplete answers 0 (post the same phase again), 1 (post the other phase)
// or a negative value (the dispatcher closes the stream).
#include <cstdint>

enum ZevoDirection : int { ZEVO_DIR_RECEIVE = 0, ZEVO_DIR_SEND = 1 };

// No socket. Descriptor 0 is a valid socket here, so "no handle" is -1.
constexpr int ZEVO_NO_SOCKET = -1;

// Size of each ring of a socket stream.
constexpr int ZEVO_STREAM_RING_SIZE = 0x80000;

// The record a UDP stream is attached with: the socket, the peer or group
// address as dotted text and the peer port.
struct ZevoUdpAttach {
    int32_t socket;
    char address[64];
    int32_t port;
};
static_assert(sizeof(ZevoUdpAttach) == 72, "UDP attach record is 72 bytes");

class IZevoDispatchStream;

class IZevoStream {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // TCP: the connected socket. UDP: a pointer to a ZevoUdpAttach.
    virtual int Attach(intptr_t socketOrRecord) = 0;
    // Returns the socket, still open; the stream is closed.
    virtual int Detach() = 0;
    virtual void SetOwner(IZevoDispatchStream* dispatcher) = 0;
    virtual int GetChannelCount() = 0;
    // The socket of a socket step, ZEVO_NO_SOCKET for a polled step.
    virtual int GetHandle(int direction, int phase) = 0;
    virtual void Close() = 0;
    // 1 when the direction has not failed and moved bytes less than ms ago.
    virtual int IsActive(int direction, uint32_t ms) = 0;
    virtual int SetRingBuffer(int direction, int size) = 0;
    // Ring access; 0 bytes when the ring is empty/full or busy.
    virtual int Read(int direction, void* buffer, int length) = 0;
    virtual int Write(int direction, const void* data, int length) = 0;
    virtual void Post(int direction, int phase) = 0;
    // Bytes done, 0 for nothing yet, negative for failure.
    virtual int Poll(int direction, int phase) = 0;
    virtual int OnComplete(int direction, int phase, int bytes) = 0;
    virtual void AddTraffic(int direction, int bytes) = 0;
    virtual int GetRate(int direction) = 0;
    virtual int GetPollInterval(int direction, int rate) = 0;

protected:
    virtual ~IZevoStream() = default;
};
