/*
 * Keeps ports in a fixed array under one mutex; a port's number is its slot, and the lowest empty
 * slot is handed out first.
 */
#include "vendor/playcore/VendorPortTable.h"

int32_t VendorPortTable::Allocate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int32_t number = 0; number < kPorts; ++number) {
        if (m_ports[size_t(number)]) continue;
        m_ports[size_t(number)] = std::make_shared<CVendorPort>(number, m_programStreams);
        return number;
    }
    return -1;
}

bool VendorPortTable::Free(int32_t number) {
    std::shared_ptr<CVendorPort> port;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (number < 0 || number >= kPorts || !m_ports[size_t(number)]) return false;
        // Only the removal happens under the lock. CloseAll runs after it, so a slow close does
        // not hold up calls on other ports.
        port.swap(m_ports[size_t(number)]);
    }
    port->CloseAll();
    return true;
}

std::shared_ptr<CVendorPort> VendorPortTable::Find(int32_t number) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (number < 0 || number >= kPorts) return nullptr;
    return m_ports[size_t(number)];
}
