#pragma once
// Stateless IPv4 socket operations. Every socket it makes is close-on-exec.
#include "net/ZevoNet.h"

class CSocketImpl : public IZevoSocket {
public:
    void Release() override;
    int OpenMulticast(int localPort, const char* groupAddress, int unused) override;
    int Listen(int port, int backlog) override;
    int Connect(const char* host, int port, uint32_t timeoutMs) override;
    int Accept(int listeningSocket, uint32_t timeoutMs) override;
    int CloseSocket(int socket) override;
    int SetBufferSizes(int socket, int receiveSize, int sendSize) override;
};
