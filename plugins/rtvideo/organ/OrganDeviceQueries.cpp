// What the panel asks of a device through the CMS besides plays: P2P ids,
// capability records and the media URL of a page's preview.
#include <algorithm>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "device/DeviceErrors.h"
#include "device/IDeviceConfig.h"
#include "device/config/IZDevCfg.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"

namespace {

constexpr int kP2PIdWidth = 32;
constexpr size_t kRequestRouteWidth = 260;

std::string Field(const char* field, size_t size) { return TextFromField(field, size); }

std::string ServerOf(IZevoCommand* command) {
    char host[128] = {};
    if (command) command->GetServer(host, sizeof host);
    return TextFromField(host, sizeof host);
}

// The PU id of a channel record: its own, else the first 16 characters of its play key.
std::string PuIdOf(const ZPlayChannelInfo& channel) {
    std::string puId = Field(channel.deviceId, sizeof channel.deviceId);
    const std::string key = Field(channel.channelId, sizeof channel.channelId);
    if (puId.empty() && !key.empty()) puId = key.substr(0, 16);
    return puId;
}

}  // namespace

int COrganDevDlg::GetP2PId(const ZPlayChannelInfo* channel, char* out) {
    if (!channel || !out) return kP2PIdNoRecord;
    const std::string puId = PuIdOf(*channel);
    {
        std::lock_guard<std::mutex> lock(m_p2pMutex);
        auto cached = m_p2pIds.find(puId);
        if (cached != m_p2pIds.end()) {
            CopyTextToField(out, kP2PIdWidth, cached->second.c_str());
            return 0;
        }
    }
    char id[kP2PIdWidth] = {};
    {
        std::lock_guard<std::recursive_mutex> lock(m_devConfigMutex);
        if (!m_devConfig) return ZDEV_ERR_NO_CHANNEL;
        m_devConfig->Attach(GetCommand(), puId.c_str(), Field(channel->domainId, sizeof channel->domainId).c_str(),
                            GetSessionId().c_str());
        IZDevCfg* devCfg = m_devConfig->GetDevCfg();
        // Without the interface there is no id: an error, and nothing is cached.
        if (!devCfg) return ZDEV_ERR_NO_CHANNEL;
        const int32_t result = devCfg->GetP2PID(puId.c_str(), id);
        devCfg->Release();
        if (result != 0) return result;
    }
    const std::string obtained = TextFromField(id, sizeof id);
    CopyTextToField(out, kP2PIdWidth, obtained.c_str());
    std::lock_guard<std::mutex> lock(m_p2pMutex);
    m_p2pIds.emplace(puId, obtained);
    return 0;
}

int COrganDevDlg::FindDeviceAbility(DeviceAbilityRecord* out, const char* key) {
    if (!key || !out) return 0;
    return m_abilities.Find(key, out) ? 1 : 0;
}

int COrganDevDlg::GetDeviceAbility(const ZPlayChannelInfo* channel, int channelNumber, DeviceAbilityRecord* out) {
    if (!channel) return 0;
    const std::string puId = PuIdOf(*channel);
    const std::string domainId = Field(channel->domainId, sizeof channel->domainId);
    const std::string key = DeviceAbilityCache::KeyOf(puId, domainId);
    if (m_abilities.Find(key, out)) return 1;
    if (!m_devConfig) return 0;
    DeviceAbilityRecord record{};
    int length = sizeof record;
    int32_t result;
    {
        std::lock_guard<std::recursive_mutex> lock(m_devConfigMutex);
        m_devConfig->Attach(GetCommand(), puId.c_str(), domainId.c_str(), GetSessionId().c_str());
        result = m_devConfig->GetTransparentParam(channelNumber, kDeviceAbilityParamType, &record, &length, 1,
                                                  puId.c_str(), domainId.c_str(),
                                                  Field(channel->domainRoute, sizeof channel->domainRoute).c_str());
    }
    if (result != 0 || length != static_cast<int>(sizeof record)) return 0;
    m_abilities.Add(key, record);
    if (out) *out = record;
    return 1;
}

void PlayPreviewVideo(HWND window, ZPlayChannelInfo* channel, COrganDevDlg* panel) {
    if (!channel || !panel) return;
    if (channel->url[0] == '\0') {
        ZMediaUrlRequest request{};
        request.connectMode = channel->connectType != kConnectTypeNormal ? 1 : 0;  // 0 or 1 on the wire, as for a play
        CopyTextToField(request.guId, sizeof request.guId,
                        Field(channel->channelId, sizeof channel->channelId).c_str());
        const std::string domainId = Field(channel->domainId, sizeof channel->domainId);
        CopyTextToField(request.domainId, sizeof request.domainId, domainId.c_str());
        CopyTextToField(request.route, std::min(sizeof request.route, kRequestRouteWidth),
                        Field(channel->domainRoute, sizeof channel->domainRoute).c_str());
        IZevoCommand* command = panel->GetCommand();
        CopyTextToField(request.cmsIp, sizeof request.cmsIp, ServerOf(command).c_str());
        ZMediaUrlAnswer answer{};
        IDeviceConfig* config = panel->GetDeviceConfig();
        if (!config) return;
        int32_t result;
        {
            std::lock_guard<std::recursive_mutex> lock(panel->DeviceConfigMutex());
            // Attached to this record's device and domain, not whatever the last request left.
            config->Attach(command, PuIdOf(*channel).c_str(), domainId.c_str(), panel->GetSessionId().c_str());
            result = config->GetMediaURL(&request, &answer);
        }
        if (result != 0) return;
        CopyTextToField(channel->url, sizeof channel->url, Field(answer.url, sizeof answer.url).c_str());
        CopyTextToField(channel->decoder, sizeof channel->decoder,
                        Field(answer.decodeName, sizeof answer.decodeName).c_str());
        channel->mute = 1;
    }
    if (channel->connectType == kConnectTypeP2P && channel->p2pId[0] == '\0') {
        if (panel->GetP2PId(channel, channel->p2pId) != 0) return;
    }
    if (IVideoPlayWnd* wnd = panel->GetPlayWnd()) wnd->PlayOnHwnd(window, channel);
}
