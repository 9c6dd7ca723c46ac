#pragma once
// Plays whoever speaks from a relay's address: watches the data segments the
// relay carries (from the 10th on), loses one of them each time it is sent and
// then acknowledges, to the device's end, the newest segment seen, a number
// inside the range the device sent. The tap goes when this object does, so
// declare it after the variables a test's waits use.
#include <netinet/in.h>

#include <cstdint>
#include <mutex>

class CP2PTestServer;

class CRelayAckForger {
public:
    CRelayAckForger(CP2PTestServer& server, uint32_t lostSequence);
    ~CRelayAckForger();
    CRelayAckForger(const CRelayAckForger&) = delete;
    CRelayAckForger& operator=(const CRelayAckForger&) = delete;

    // The newest data segment the relay carried (0: none yet).
    uint32_t Newest();
    // Sends the forged acknowledgement from server 1, the relay of the tests that use this.
    void Forge();

private:
    CP2PTestServer& m_server;
    std::mutex m_lock;
    sockaddr_in m_deviceEnd{};
    uint32_t m_newest = 0;
};
