// A datagram from the P2P server, on arbitrary bytes: the server list with
// its ciphered length, address replies, keep-alives and their answers, NAT
// tests and the checked login and report answers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "p2p/ServerWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace p2p;
    std::vector<ServerEndpoint> servers;
    ParseServerList(data, size, servers);
    if (servers.size() > kServerListMax) __builtin_trap();
    for (const ServerEndpoint& server : servers) {
        if (server.address.size() > 15 || server.port == 0) __builtin_trap();
    }
    AddressReply reply;
    if (ParseAddressReply(data, size, reply) && reply.mappedAddress.size() > 15) __builtin_trap();
    KeepAlive keepAlive;
    if (ParseKeepAlive(data, size, keepAlive) && keepAlive.clientId.size() > 99) __builtin_trap();
    int32_t interval = 0;
    ParseKeepAliveAnswer(data, size, interval);
    NatTest test;
    ParseNatTest(data, size, test);
    CheckedAnswer checked;
    ParseCheckedAnswer(data, size, checked);
    if (ReadFixedText(data, size, 4, 100).size() > 99) __builtin_trap();
    return 0;
}
