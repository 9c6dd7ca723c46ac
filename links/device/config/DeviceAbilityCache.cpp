/*
 * Guards one map with one mutex; lookups hand out copies, so no reference to an entry outlives the
 * lock.
 */
#include "device/config/DeviceAbilityCache.h"

bool DeviceAbilityCache::Find(const std::string& key, DeviceAbilityRecord* out) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_records.find(key);
    if (found == m_records.end()) return false;
    if (out) *out = found->second;
    return true;
}

void DeviceAbilityCache::Add(const std::string& key, const DeviceAbilityRecord& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // emplace leaves an existing entry alone, so the first record for a key stays until Clear.
    m_records.emplace(key, record);
}

void DeviceAbilityCache::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

size_t DeviceAbilityCache::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records.size();
}
