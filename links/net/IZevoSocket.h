#pragma once
// Plain socket operations of the transport.
#include <cstdint>

class IZevoSocket {
public:
    virtual void Release() = 0;
    // UDP socket joined to the group, or -1. The third argument is ignored.
    virtual int OpenMulticast(int localPort, const char* groupAddress, int unused) = 0;
    virtual int Listen(int port, int backlog) = 0;
    virtual int Connect(const char* host, int port, uint32_t timeoutMs) = 0;
    virtual int Accept(int listeningSocket, uint32_t timeoutMs) = 0;
    virtual int CloseSocket(int socket) = 0;
    // 1 when the send size was set.
    virtual int SetBufferSizes(int socket, int receiveSize, int sendSize) = 0;

protected:
    virtual ~IZevoSocket() = default;
};
