/*
 * Builds the play key, route text and window captions that go with a channel to a play window, and
 * settles the adaptive stream level. The caption functions rest on FavoriteNames, which takes the
 * last two elements of a name path, and differ in what they fall back to when the path is too
 * short.
 */
#include "plugins/rtvideo/organ/PlayKey.h"

#include <cstring>

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/ZPlayChannelInfo.h"

std::string FormatPlayKey(const std::string& guId, int level) {
    std::string key;
    return StrFormat(key, "%s-%d-%s", GetGuIdField(guId, kGuIdStreamBase).c_str(), level,
                     GetGuIdField(guId, kGuIdChannelNo).c_str());
}

int EffectiveStreamLevel(IVideoPlayWnd* playWnd, int window, int level) {
    if (level != kStreamLevelAdaptive) return level;
    if (window < 0 || !playWnd) return 0;
    int cell = -1;
    int sub = 0;
    playWnd->FromWindowIndex(window, &cell, &sub);
    // If FromWindowIndex leaves cell at -1, the result is 1 and IsLargeWindow isn't asked.
    return cell >= 0 && playWnd->IsLargeWindow(cell) ? 0 : 1;
}

std::string BuildRouteText(int count, const char (*ids)[32]) {
    std::string route;
    if (count <= 0 || !ids) return route;
    for (int i = 0; i < count; ++i) {
        if (i > 0) route += '\\';
        route += TextFromField(ids[i], sizeof ids[i]);
    }
    return route;
}

std::string WindowCaption(const std::string& deviceName, const std::string& channelName) {
    return deviceName + "[" + channelName + "]";
}

bool FavoriteNames(const std::string& namePath, std::string& device, std::string& channel) {
    size_t last = namePath.rfind('\\');
    // A backslash at position 0 must be turned away here, since last - 1 would wrap round and the
    // next search would cover the whole path.
    if (last == std::string::npos || last == 0) return false;
    size_t before = namePath.rfind('\\', last - 1);
    if (before == std::string::npos) return false;
    // For Root\East\Gate\Cam, before is 9 and last is 14, which gives Gate and Cam.
    device = namePath.substr(before + 1, last - before - 1);
    channel = namePath.substr(last + 1);
    return true;
}

std::string BrowseCaption(const std::string& namePath) {
    std::string device;
    std::string channel;
    if (FavoriteNames(namePath, device, channel)) return WindowCaption(device, channel);
    const size_t last = namePath.rfind('\\');
    return last == std::string::npos ? std::string() : namePath.substr(last + 1);
}

std::string FavoriteCaption(const std::string& name, const std::string& namePath) {
    std::string device;
    std::string channel;
    if (!FavoriteNames(namePath, device, channel)) return name;
    // The path's own channel element is dropped: name Door with path Root\Gate\Cam gives
    // Gate[Door].
    return WindowCaption(device, name);
}
