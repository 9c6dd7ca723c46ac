/*
 * Finds the channel of the selected play window and runs one PTZ request against its device. A
 * failure on the way to the request gives kPtzNotSent; otherwise the request's own return value is
 * passed through.
 */
#include "plugins/rtvideo/models/PtzChannelRequest.h"

#include <cstring>
#include <strings.h>

#include "common/StringUtil.h"
#include "device/DeviceConfigPtr.h"
#include "device/config/IPTZCfg.h"
#include "playwnd/IVideoPlayWnd.h"

namespace {

constexpr size_t kDevicePart = 19;
constexpr size_t kChannelNumber = 2;

size_t FieldLength(const char* text, size_t width) { return strnlen(text, width); }

}  // namespace

bool IsSameCameraChannel(const char* a, const char* b) {
    const size_t width = sizeof(ZPlayChannelInfo::channelId);
    // The lengths are bounded by the field's width, so an id that fills its field without a
    // terminator is not measured past its end.
    const size_t lengthA = FieldLength(a, width), lengthB = FieldLength(b, width);
    if (strncasecmp(a, b, kDevicePart) != 0) return false;
    // The channel number is counted from the end: with 22 characters the tail starts at offset 20,
    // and offset 19 is compared by neither step. An id shorter than two characters is taken from
    // its start.
    const char* tailA = a + (lengthA >= kChannelNumber ? lengthA - kChannelNumber : 0);
    const char* tailB = b + (lengthB >= kChannelNumber ? lengthB - kChannelNumber : 0);
    return strncasecmp(tailA, tailB, kChannelNumber) == 0;
}

CPtzRequester::CPtzRequester(IVideoPlayWnd* playWnd, PtzSession session)
    : m_playWnd(playWnd), m_session(std::move(session)) {}

bool CPtzRequester::SelectedChannel(ZPlayChannelInfo* out) const {
    *out = ZPlayChannelInfo{};
    if (!m_playWnd) return false;
    const int index = m_playWnd->GetSelectedWindow();
    if (index < 0) return false;
    return m_playWnd->GetChannelInfo(index, out) == 0;
}

int CPtzRequester::Run(const Request& request) {
    ZPlayChannelInfo selected{};
    if (!SelectedChannel(&selected)) return kPtzNotSent;
    const DeviceConfigPtr config =
        DeviceConfigFor({m_session.command, TextFromField(selected.deviceId, sizeof selected.deviceId),
                         TextFromField(selected.domainId, sizeof selected.domainId), m_session.sessionId});
    IPTZCfg* ptz = config ? config->GetPTZCfg() : nullptr;
    if (!ptz) return kPtzNotSent;
    const int result = request(*ptz, selected);
    // The request may have destroyed this object, so just locals are used from here on. The
    // interface is released before config goes out of scope.
    ptz->Release();
    return result;
}
