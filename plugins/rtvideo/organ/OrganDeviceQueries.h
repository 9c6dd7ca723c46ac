#pragma once
// What the organisation panel asks of devices through the CMS besides plays,
// and keeps for the whole plug-in: the P2P id of each device (once obtained)
// and the capability record of each device. Each question is asked on a
// device-configuration object of its own, so questions from the
// user-interface thread and the play threads never meet on one object. Any
// thread.
#include <map>
#include <mutex>
#include <string>

#include "device/config/DeviceAbilityCache.h"
#include "playwnd/ZPlayChannelInfo.h"

class OrganSession;

// Result of GetP2PId when it is given no channel record or no device interface.
constexpr int kP2PIdNoRecord = -8001;

class OrganDeviceQueries {
public:
    explicit OrganDeviceQueries(const OrganSession& session) : m_session(session) {}

    // The channel's P2P id into `out` (32 bytes): 0 or an error code.
    int GetP2PId(const ZPlayChannelInfo* channel, char* out);
    // 1 with the record (cached, or asked for now and cached), else 0.
    int GetDeviceAbility(const ZPlayChannelInfo* channel, int channelNumber, DeviceAbilityRecord* out);
    // 1 when the cache holds the key (PU id followed by domain id); never asks the device.
    int FindDeviceAbility(DeviceAbilityRecord* out, const char* key) const;

    void Clear();
    size_t CachedAbilityCount() const { return m_abilities.Size(); }

    // The PU id of a channel record: its own, else the first 16 characters of its play key.
    static std::string PuIdOf(const ZPlayChannelInfo& channel);

private:
    const OrganSession& m_session;
    DeviceAbilityCache m_abilities;
    std::mutex m_p2pMutex;
    std::map<std::string, std::string> m_p2pIds;
};
