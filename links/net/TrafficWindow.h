#pragma once
// Bytes moved by one direction of a stream over the last 250 ms.
#include <cstdint>
#include <deque>
#include <mutex>

class CTrafficWindow {
public:
    void Add(uint32_t tick, int bytes);
    // Bytes per second: four times what the last 250 ms moved; 0 without samples.
    int Rate(uint32_t now);

private:
    struct Sample {
        uint32_t tick;
        int bytes;
    };
    std::mutex m_mutex;
    std::deque<Sample> m_samples;
    int64_t m_total = 0;
};

// Milliseconds between polls of a TCP or command stream moving `rate` bytes per second.
int TcpPollInterval(int rate);

// Datagram streams are always polled at this interval.
constexpr int kUdpPollInterval = 30;
