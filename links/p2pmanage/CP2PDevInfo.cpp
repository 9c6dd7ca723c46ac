/*
 * Keeps a map from device port to its latest event; Find points into that map, so callers lock
 * around its use.
 */
#include "p2pmanage/CP2PDevInfo.h"

#include "common/DebugPrintf.h"

CP2PDevInfo::~CP2PDevInfo() { DebugPrintf("====================)%s\n", "CP2PDevInfo::~CP2PDevInfo"); }

const ZP2PPortEvent* CP2PDevInfo::Find(uint16_t devicePort) const {
    auto found = m_ports.find(devicePort);
    return found == m_ports.end() ? nullptr : &found->second;
}

void CP2PDevInfo::Store(const ZP2PPortEvent& event) {
    if (event.devicePort <= 0) {
        // Ports without a record gain none.
        for (auto& port : m_ports) port.second = event;
        return;
    }
    m_ports[static_cast<uint16_t>(event.devicePort)] = event;
}
