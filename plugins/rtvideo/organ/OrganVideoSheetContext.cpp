/*
 * Forwards what the video parameter sheet asks for to the organisation panel, turning widgets into
 * window handles on the way. The two PlayPreview overloads differ: the one taking a pointer leaves
 * the right to its caller, while the one taking a reference checks the live view right first and
 * reports a refusal as false. AbilityByte looks only in the panel's capability cache, whereas
 * GetDeviceAbility may have the device asked.
 */
#include "plugins/rtvideo/organ/OrganVideoSheetContext.h"

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/OrganDeviceQueries.h"

OrganVideoSheetContext::OrganVideoSheetContext(COrganDevDlg& panel, const ZPlayChannelInfo& channel)
    : OrganContextBase(panel, OrganDeviceQueries::PuIdOf(channel),
                       TextFromField(channel.domainId, sizeof channel.domainId)) {}

int OrganVideoSheetContext::GetDeviceAbility(const ZPlayChannelInfo* channel, int channelNumber,
                                             DeviceAbilityRecord* out) {
    return m_panel.GetDeviceAbility(channel, channelNumber, out);
}

int OrganVideoSheetContext::FindDeviceAbility(DeviceAbilityRecord* out, const std::string& key) {
    return m_panel.FindDeviceAbility(out, key.c_str());
}

int OrganVideoSheetContext::CheckRight(const char* right) { return m_panel.CheckRight(right); }

void OrganVideoSheetContext::PlayPreview(QWidget* window, ZPlayChannelInfo* channel) {
    m_panel.PlayPreview(WindowHandle(window), channel);
}

void OrganVideoSheetContext::StopPreview(QWidget* window) {
    if (IVideoPlayWnd* play = m_panel.GetPlayWnd()) play->StopHwnd(WindowHandle(window));
}

bool OrganVideoSheetContext::PlayPreview(QWidget* window, ZPlayChannelInfo& channel) {
    if (!m_panel.CheckRight(kRightLiveView)) return false;
    m_panel.PlayPreview(WindowHandle(window), &channel);
    return true;
}

int OrganVideoSheetContext::AbilityByte(const ZPlayChannelInfo& channel, int offset) {
    const std::string guId = TextFromField(channel.channelId, sizeof channel.channelId);
    // The cache key is device id plus domain with nothing between them, so the channels of one
    // device find the same record.
    const std::string key =
        GetGuIdField(guId, kGuIdDeviceId) + TextFromField(channel.domainId, sizeof channel.domainId);
    DeviceAbilityRecord record{};
    // -1 stands for an offset outside the record as well as for a device with no cached record, so
    // a caller can't tell the two apart.
    if (offset < 0 || offset >= static_cast<int>(sizeof record.bytes)) return -1;
    if (!m_panel.FindDeviceAbility(&record, key.c_str())) return -1;
    return record.bytes[offset];
}
