#include "plugins/rtvideo/view/AlarmReaction.h"

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "device/config/ConfigRecords.h"
#include "playwnd/IVideoPlayWnd.h"
#include "xml/ICuConfig.h"

namespace {

constexpr const char* kSection = "realtime";
constexpr size_t kDeviceIdLength = 16;

bool Flag(ICuConfig& config, const char* key, bool fallback) {
    const char* value = config.GetValue(kSection, key);
    return value ? StrToInt(value) != 0 : fallback;
}

}  // namespace

AlarmReactionSettings LoadAlarmReactionSettings(ICuConfig& config, const std::string& pluginFolder) {
    AlarmReactionSettings settings;
    settings.sound = Flag(config, "alarm_soundEnable", true);
    settings.borderFlicker = Flag(config, "alarm_borderFlicker", true);
    settings.maximise = Flag(config, "alarm_borderMax", false);
    if (const char* file = config.GetValue(kSection, "alarm_wavFile")) {
        settings.wavFile = file;
    } else {
        settings.wavFile = pluginFolder + "tav/sound/1.wav";
        config.SetValue(kSection, "alarm_wavFile", settings.wavFile.c_str());
    }
    return settings;
}

std::string AlarmCameraId(const AlarmRecord* record) {
    if (!record) return {};
    const std::string channel = TextFromField(record->guId, sizeof(record->guId));
    if (channel.size() < kDeviceIdLength) return {};
    if (StrCompareNoCase(GetGuIdField(channel, kGuIdDeviceType), "IPC") != 0) return {};
    return GetGuIdField(channel, kGuIdDeviceId);
}

std::vector<int> WindowsOfDevice(IVideoPlayWnd& playWnd, const std::string& deviceId) {
    std::vector<int> windows;
    if (deviceId.empty()) return windows;
    const int count = playWnd.GetWindowCount(FALSE);
    for (int i = 0; i < count; ++i) {
        ZPlayChannelInfo info{};
        if (!playWnd.IsPlaying(i) || playWnd.GetChannelInfo(i, &info) != 0) continue;
        const std::string channel = TextFromField(info.channelId, sizeof(info.channelId));
        if (StrCompareNoCase(GetGuIdField(channel, kGuIdDeviceId), deviceId) == 0) windows.push_back(i);
    }
    return windows;
}
