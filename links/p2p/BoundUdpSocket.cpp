#include "p2p/BoundUdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace p2p {

CSocketFd BoundUdpSocket(uint16_t port, int flags) {
    CSocketFd socketFd(socket(AF_INET, SOCK_DGRAM | flags, 0));
    if (!socketFd.Valid()) return socketFd;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (bind(socketFd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return CSocketFd();
    return socketFd;
}

}  // namespace p2p
