#pragma once
// A hostile datagram peer: from a thread of its own it sends short datagrams
// of junk to one port on the loopback at a steady pace until it is stopped,
// as a misbehaving device or a port scanner on the same network would.
#include <atomic>
#include <cstdint>
#include <string>

#include "common/ZThreadOwner.h"

class StrayDatagramSender : private CZThreadOwner {
public:
    ~StrayDatagramSender() override;

    // Sends `bytes` bytes to 127.0.0.1:`port` every `intervalMs`. False with a reason when it cannot.
    bool Start(int port, size_t bytes, uint32_t intervalMs, std::string& error);
    void Stop();
    int Sent() const { return m_sent.load(); }

private:
    void Run(int port, size_t bytes, uint32_t intervalMs);

    int m_socket = -1;
    std::atomic<int> m_sent{0};
};
