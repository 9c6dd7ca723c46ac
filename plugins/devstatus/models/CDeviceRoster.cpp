/*
 * Keeps the shown devices in a vector with an index from id to position, which Replace rebuilds
 * together with the list and Apply uses to reach a record without a walk.
 */
#include "plugins/devstatus/models/CDeviceRoster.h"

void CDeviceRoster::Replace(std::vector<DeviceRecord> devices) {
    m_devices = std::move(devices);
    m_firstById.clear();
    // emplace leaves an existing key alone, so when two records share an id the earlier position
    // stays.
    for (size_t i = 0; i < m_devices.size(); ++i) m_firstById.emplace(m_devices[i].puId, static_cast<int>(i));
    m_stale = false;
}

int CDeviceRoster::Apply(const std::string& puId, int state) {
    auto found = m_firstById.find(puId);
    if (found == m_firstById.end()) return -1;
    m_devices[static_cast<size_t>(found->second)].puState = state;
    m_stale = true;
    return found->second;
}

bool CDeviceRoster::TakeStale() {
    const bool stale = m_stale;
    m_stale = false;
    return stale;
}

int CDeviceRoster::OnlineCount() const {
    int online = 0;
    for (const DeviceRecord& device : m_devices) online += device.puState == 1 ? 1 : 0;
    return online;
}

const DeviceRecord* CDeviceRoster::BySeq(int seq) const {
    // Records are numbered 1, 2, 3 ... in list order.
    if (seq >= 1 && static_cast<size_t>(seq) <= m_devices.size() && m_devices[seq - 1].seq == seq)
        return &m_devices[seq - 1];
    // Reached when the record at position seq - 1 carries another number, or seq is out of range.
    for (const DeviceRecord& device : m_devices)
        if (device.seq == seq) return &device;
    return nullptr;
}
