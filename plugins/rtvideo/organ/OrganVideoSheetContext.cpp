#include "plugins/rtvideo/organ/OrganVideoSheetContext.h"

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/OrganDeviceQueries.h"
#include "plugins/rtvideo/organ/OrganSession.h"

OrganVideoSheetContext::OrganVideoSheetContext(COrganDevDlg& panel, const ZPlayChannelInfo& channel)
    : m_panel(panel),
      m_config(panel.Session().NewDeviceConfig(OrganDeviceQueries::PuIdOf(channel),
                                               TextFromField(channel.domainId, sizeof channel.domainId))) {}

IZLanguage* OrganVideoSheetContext::Language() { return m_panel.GetLanguage(); }
IZevoCommand* OrganVideoSheetContext::Command() { return m_panel.GetCommand(); }
std::string OrganVideoSheetContext::SessionId() { return m_panel.GetSessionId(); }
std::string OrganVideoSheetContext::LoginDomainId() { return m_panel.GetOwnDomainId(); }

int OrganVideoSheetContext::ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption,
                                           UINT flags) {
    return m_panel.ShowMessageBox(flags, WindowHandle(parent), text, caption);
}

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
    if (!m_panel.CheckRight(kRightPlay)) return false;
    m_panel.PlayPreview(WindowHandle(window), &channel);
    return true;
}

int OrganVideoSheetContext::AbilityByte(const ZPlayChannelInfo& channel, int offset) {
    const std::string guId = TextFromField(channel.channelId, sizeof channel.channelId);
    const std::string key =
        GetGuIdField(guId, kGuIdDeviceId) + TextFromField(channel.domainId, sizeof channel.domainId);
    DeviceAbilityRecord record{};
    if (offset < 0 || offset >= static_cast<int>(sizeof record.bytes)) return -1;
    if (!m_panel.FindDeviceAbility(&record, key.c_str())) return -1;
    return record.bytes[offset];
}
