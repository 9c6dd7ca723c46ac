/*
 * Answers two questions about a device, its P2P id and its capability record, each from a cache
 * first and from the device after that. Both start from the PU id that PuIdOf takes out of a
 * channel record. Only successful answers are stored, so a failed query is asked again next time.
 */
#include "plugins/rtvideo/organ/OrganDeviceQueries.h"

#include "common/StringUtil.h"
#include "device/DeviceErrors.h"
#include "device/config/IZDevCfg.h"
#include "plugins/rtvideo/organ/OrganSession.h"

namespace {

constexpr int kP2PIdWidth = 32;

}  // namespace

std::string OrganDeviceQueries::PuIdOf(const ZPlayChannelInfo& channel) {
    std::string puId = TextFromField(channel.deviceId, sizeof channel.deviceId);
    const std::string key = TextFromField(channel.channelId, sizeof channel.channelId);
    // A record without a device id falls back on its play key. A key shorter than 16 characters is
    // taken whole, and with both fields empty the result is empty.
    if (puId.empty() && !key.empty()) puId = key.substr(0, 16);
    return puId;
}

int OrganDeviceQueries::GetP2PId(const ZPlayChannelInfo* channel, char* out) {
    if (!channel || !out) return kP2PIdNoRecord;
    const std::string puId = PuIdOf(*channel);
    {
        // The lock covers the lookup only and is dropped before the device is asked, so a slow
        // device does not hold up other threads.
        std::lock_guard<std::mutex> lock(m_p2pMutex);
        auto cached = m_p2pIds.find(puId);
        if (cached != m_p2pIds.end()) {
            CopyTextToField(out, kP2PIdWidth, cached->second.c_str());
            return 0;
        }
    }
    const DeviceConfigPtr config =
        m_session.NewDeviceConfig(puId, TextFromField(channel->domainId, sizeof channel->domainId));
    if (!config) return ZDEV_ERR_NO_CHANNEL;
    IZDevCfg* devCfg = config->GetDevCfg();
    // Without the interface there is no id: an error, and nothing is cached.
    if (!devCfg) return ZDEV_ERR_NO_CHANNEL;
    char id[kP2PIdWidth] = {};
    const int32_t result = devCfg->GetP2PID(puId.c_str(), id);
    // Released before the result is looked at, so the failure return below does not leak the
    // interface.
    devCfg->Release();
    if (result != 0) return result;
    const std::string obtained = TextFromField(id, sizeof id);
    CopyTextToField(out, kP2PIdWidth, obtained.c_str());
    std::lock_guard<std::mutex> lock(m_p2pMutex);
    // Two threads may both have missed the cache and asked; emplace then keeps the id stored
    // first.
    m_p2pIds.emplace(puId, obtained);
    return 0;
}

int OrganDeviceQueries::FindDeviceAbility(DeviceAbilityRecord* out, const char* key) const {
    if (!key || !out) return 0;
    return m_abilities.Find(key, out) ? 1 : 0;
}

int OrganDeviceQueries::GetDeviceAbility(const ZPlayChannelInfo* channel, int channelNumber, DeviceAbilityRecord* out) {
    if (!channel) return 0;
    const std::string puId = PuIdOf(*channel);
    const std::string domainId = TextFromField(channel->domainId, sizeof channel->domainId);
    const std::string key = DeviceAbilityCache::KeyOf(puId, domainId);
    if (m_abilities.Find(key, out)) return 1;
    const DeviceConfigPtr config = m_session.NewDeviceConfig(puId, domainId);
    if (!config) return 0;
    DeviceAbilityRecord record{};
    int length = sizeof record;
    const int32_t result = config->GetTransparentParam(
        channelNumber, kDeviceAbilityParamType, &record, &length, 1, puId.c_str(), domainId.c_str(),
        TextFromField(channel->domainRoute, sizeof channel->domainRoute).c_str());
    // A reply of another length would leave the record partly filled, so it counts as a failure
    // and is not cached.
    if (result != 0 || length != static_cast<int>(sizeof record)) return 0;
    m_abilities.Add(key, record);
    if (out) *out = record;
    return 1;
}

void OrganDeviceQueries::Clear() {
    m_abilities.Clear();
    std::lock_guard<std::mutex> lock(m_p2pMutex);
    m_p2pIds.clear();
}
