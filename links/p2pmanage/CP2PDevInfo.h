#pragma once
// One registered device of the P2P manager: the latest port event of each of
// its ports.
#include "p2p/ZevoNetP2P.h"

#include <cstdint>
#include <map>

class CP2PDevInfo {
public:
    CP2PDevInfo() = default;
    ~CP2PDevInfo();

    // The latest event of the port; null when none arrived.
    const ZP2PPortEvent* Find(uint16_t devicePort) const;
    // Keeps the event for its port; an event for port <= 0 goes over every port's record.
    void Store(const ZP2PPortEvent& event);

private:
    std::map<uint16_t, ZP2PPortEvent> m_ports;
};
