/*
 * Hands each registered port to its device's CDevMapPort, made on first use, and steps the devices
 * on Poll, whose events come back by value so the caller can report them after the lock is
 * released.
 */
#include "p2p/CManagerDevMapPort.h"

namespace p2p {

void CManagerDevMapPort::AddDevicePort(const std::string& deviceId, uint16_t devicePort) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto& device = m_devices[deviceId];
    if (!device) device = std::make_unique<CDevMapPort>(m_client, deviceId);
    device->AddPort(devicePort);
}

std::vector<ZP2PPortEvent> CManagerDevMapPort::Poll(uint32_t nowMs) {
    std::vector<ZP2PPortEvent> events;
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& device : m_devices) device.second->ProcessPorts(nowMs, events);
    return events;
}

}  // namespace p2p
