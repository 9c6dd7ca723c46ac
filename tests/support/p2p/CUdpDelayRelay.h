#pragma once
// A UDP relay between two endpoints on the loopback that holds every datagram
// for a random time between its two bounds, so later ones overtake earlier
// ones. Side A listens for endpoint A and forwards to B from side B, and back.
// The kernel here has no netem; this stands in for a long, jittery path.
#include "common/ZThreadOwner.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <random>

class CUdpDelayRelay : public CZThreadOwner {
public:
    CUdpDelayRelay(uint32_t minDelayMs, uint32_t maxDelayMs);
    ~CUdpDelayRelay() override;

    // Binds both sides on 127.0.0.1; `a` and `b` are where each side forwards to.
    bool Start(const sockaddr_in& a, const sockaddr_in& b);
    uint16_t PortForA() const { return m_portA; }  // endpoint A sends here
    uint16_t PortForB() const { return m_portB; }  // endpoint B sends here
    // Sends raw bytes to endpoint A at once from the address A knows as its
    // peer, as anyone on the relay's host could.
    void SendToA(const void* data, size_t length);
    // Datagrams from endpoint A for which `drop` is true are lost on the way.
    void DropFromA(std::function<bool(const uint8_t* data, size_t length)> drop);
    void Stop();

private:
    void Loop();

    uint32_t m_minDelayMs;
    uint32_t m_maxDelayMs;
    int m_socketA = -1;
    int m_socketB = -1;
    uint16_t m_portA = 0;
    uint16_t m_portB = 0;
    sockaddr_in m_a{};
    sockaddr_in m_b{};
    std::mt19937 m_random{12345};
    std::mutex m_dropLock;
    std::function<bool(const uint8_t*, size_t)> m_dropFromA;
};
