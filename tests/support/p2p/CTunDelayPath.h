#pragma once
// A delaying, lossy IP path between two network namespaces of the test's own:
// each holds a TUN device, and a thread takes every packet from one and
// writes it to the other after a random time between the two bounds (later
// packets overtake earlier ones when the bounds differ), dropping the given
// share at random. UDP and TCP alike take it, so both meet the same delay and
// loss (the kernel here has no netem). Needs root and iproute2.
#include "CNetNamespace.h"
#include "common/ZThreadOwner.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <string>

class CTunDelayPath : public CZThreadOwner {
public:
    static constexpr const char* kNearAddress = "10.77.0.1";
    static constexpr const char* kFarAddress = "10.77.0.2";

    CTunDelayPath(uint32_t minDelayMs, uint32_t maxDelayMs);
    ~CTunDelayPath() override;

    bool Start(std::string& error);
    void Stop();
    // Share of 100 packets dropped, each way.
    void SetLossPercent(int percent) { m_lossPercent = percent; }

    CNetNamespace& Near() { return m_near; }
    CNetNamespace& Far() { return m_far; }

private:
    bool OpenTun(CNetNamespace& space, const char* address, const char* peer, int& fd, std::string& error);
    void Loop();

    uint32_t m_minDelayMs;
    uint32_t m_maxDelayMs;
    std::atomic<int> m_lossPercent{0};
    CNetNamespace m_near;
    CNetNamespace m_far;
    int m_tunNear = -1;
    int m_tunFar = -1;
    std::mt19937 m_random{4242};
};
