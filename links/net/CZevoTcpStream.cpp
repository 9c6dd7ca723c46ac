/*
 * Plain recv and send on a connected socket, plugged into the transfers of the base class.
 */
#include "net/CZevoTcpStream.h"

#include <sys/socket.h>

CZevoTcpStream::CZevoTcpStream(IClock& clock) : CZevoSocketStream(clock) {}

int CZevoTcpStream::Attach(intptr_t socket) { return AttachSocket(static_cast<int>(socket)) == 0 ? 0 : -1; }

int CZevoTcpStream::GetPollInterval(int, int rate) { return TcpPollInterval(rate); }

long CZevoTcpStream::ReceiveCall(int socket, void* buffer, size_t length) { return ::recv(socket, buffer, length, 0); }

long CZevoTcpStream::SendCall(int socket, const void* data, size_t length) {
    // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE instead of
    // returning EPIPE.
    return ::send(socket, data, length, MSG_NOSIGNAL);
}
