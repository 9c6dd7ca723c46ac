#pragma once
// The port manager: one record of registered ports per device id, in
// device-id order, under one lock that no pass holds while it waits.
#include "p2p/CDevMapPort.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace p2p {

class CManagerDevMapPort {
public:
    explicit CManagerDevMapPort(CTunnelClient& client) : m_client(client) {}

    void AddDevicePort(const std::string& deviceId, uint16_t devicePort);
    // One pass over every device; returns the port events for the caller to
    // deliver without the lock.
    std::vector<ZP2PPortEvent> Poll(uint32_t nowMs);

private:
    CTunnelClient& m_client;
    std::mutex m_lock;
    std::map<std::string, std::unique_ptr<CDevMapPort>> m_devices;
};

}  // namespace p2p
