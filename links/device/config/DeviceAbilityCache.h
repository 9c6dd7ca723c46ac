#pragma once
// The device capability cache: one 120-byte capability record per device,
// keyed by its PU id followed directly by its domain id. Entries are added
// only, never replaced; the whole cache is emptied when the tree is refreshed,
// the CMS link is lost and the panel goes away.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// The capability record exactly as the device returns it.
struct DeviceAbilityRecord {
    uint8_t bytes[120];
};
static_assert(sizeof(DeviceAbilityRecord) == 120, "the device's capability record");

// Transparent parameter type of the capability record.
constexpr int kDeviceAbilityParamType = 34;

class DeviceAbilityCache {
public:
    static std::string KeyOf(const std::string& puId, const std::string& domainId) { return puId + domainId; }

    // True (and the record copied when `out` is given) when the key is cached.
    bool Find(const std::string& key, DeviceAbilityRecord* out) const;
    // Adds the record unless the key is cached already.
    void Add(const std::string& key, const DeviceAbilityRecord& record);
    void Clear();
    size_t Size() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, DeviceAbilityRecord> m_records;
};
