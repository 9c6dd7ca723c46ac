/*
 * Makes an IPv4 datagram socket and binds it to the given port on the wildcard address, handing
 * back an empty UniqueFd when either step fails.
 */
#include "p2p/BoundUdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace p2p {

UniqueFd BoundUdpSocket(uint16_t port, int flags) {
    UniqueFd socketFd(socket(AF_INET, SOCK_DGRAM | flags, 0));
    if (!socketFd.valid()) return socketFd;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (bind(socketFd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return UniqueFd();
    return socketFd;
}

}  // namespace p2p
