/*
 * Gives the shared socket stream its TCP side: attaching by bare descriptor, the poll interval and
 * the two socket calls.
 */
#pragma once
// One TCP connection as a socket stream.
#include "net/CZevoSocketStream.h"

class CZevoTcpStream : public CZevoSocketStream {
public:
    explicit CZevoTcpStream(IClock& clock = SystemClock());

    int Attach(intptr_t socket) override;
    int GetPollInterval(int direction, int rate) override;

protected:
    long ReceiveCall(int socket, void* buffer, size_t length) override;
    long SendCall(int socket, const void* data, size_t length) override;
};
