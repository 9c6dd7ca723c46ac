#pragma once
// Two streams of one transport joined over the loopback (directly, or through
// a relay), and the byte-exact transfer the stream tests share.
#include "p2p/CStreamTransport.h"
#include "platform/UniqueFd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace p2p::test {

// A UDP socket bound to 127.0.0.1 on a port the system picks.
UniqueFd BindLoopbackUdp(uint16_t& port);

struct StreamPair {
    CStreamTransport transport;
    int a = -1;
    int b = -1;
    uint16_t portA = 0;
    uint16_t portB = 0;

    // Binds both sockets and makes the streams; the peers are set by Join.
    bool Open();
    // a's datagrams go to `peerOfA`, b's to `peerOfB` (each other's ports, or a relay's).
    bool Join(uint16_t peerOfA, uint16_t peerOfB);
    // Waits until both sides have an MTU (writes accepted).
    bool WaitWritable(int timeoutMs);
    // Open, joined to each other's ports, and writable within `timeoutMs`.
    bool OpenJoined(int timeoutMs = 5000);
};

struct TransferResult {
    bool complete = false;
    double seconds = 0;
    std::vector<uint8_t> received;
};

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed);
// Writes `data` on `from` and reads on `to` until all arrived or `timeoutMs` passed.
TransferResult Transfer(CStreamTransport& transport, int from, int to, const std::vector<uint8_t>& data, int timeoutMs);
// Writes both to files under the artifact folder and compares them with cmp; empty when equal.
std::string CompareWithCmp(const std::vector<uint8_t>& sent, const std::vector<uint8_t>& received,
                           const std::string& name);

}  // namespace p2p::test
