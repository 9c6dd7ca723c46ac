/*
 * Connects the video parameter sheet to the organisation panel. The context keeps no state of its
 * own here: each question from the sheet, whether for language, session, rights, abilities or
 * message boxes, is passed to the panel when it is asked, so the sheet sees the panel's current
 * values. Qt widgets are turned into window handles on the way. OpenVideoParamSheet ties the parts
 * together for one modal run, and the ChannelRecordOf functions build the channel record that such
 * a sheet takes from a tree node or a favourite.
 */
#include "plugins/rtvideo/organ/OrganVideoSheet.h"

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/PlayKey.h"
#include "plugins/rtvideo/pages/CVideoParamSheetEx.h"

IZLanguage* OrganVideoSheetContext::Language() { return m_panel.GetLanguage(); }
IDeviceConfig* OrganVideoSheetContext::DeviceConfig() { return m_panel.GetDeviceConfig(); }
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
    PlayPreviewVideo(WindowHandle(window), channel, &m_panel);
}

void OrganVideoSheetContext::StopPreview(QWidget* window) {
    // Without a play window there is nothing to stop, and the call does nothing.
    if (IVideoPlayWnd* play = m_panel.GetPlayWnd()) play->StopHwnd(WindowHandle(window));
}

// This overload asks for the play right first and reports a refusal as false. True means only that
// the preview was requested, not that a picture is showing.
bool OrganVideoSheetContext::PlayPreview(QWidget* window, ZPlayChannelInfo& channel) {
    if (!m_panel.CheckRight(kRightPlay)) return false;
    PlayPreviewVideo(WindowHandle(window), &channel, &m_panel);
    return true;
}

int OrganVideoSheetContext::AbilityByte(const ZPlayChannelInfo& channel, int offset) {
    const std::string guId = TextFromField(channel.channelId, sizeof channel.channelId);
    // The key is the device part of the GU id directly followed by the domain id, with no
    // separator: device part "D1" and domain "X" give "D1X". Channels of one device in the same
    // domain therefore share one ability record.
    const std::string key =
        GetGuIdField(guId, kGuIdDeviceId) + TextFromField(channel.domainId, sizeof channel.domainId);
    DeviceAbilityRecord record{};
    // Valid offsets run from 0 to the array size minus one; an offset equal to the size already
    // gives -1. The same -1 is returned when the panel finds no record for the key, so callers
    // can't tell the two cases apart.
    if (offset < 0 || offset >= static_cast<int>(sizeof record.bytes)) return -1;
    if (!m_panel.FindDeviceAbility(&record, key.c_str())) return -1;
    return record.bytes[offset];
}

void OpenVideoParamSheet(COrganDevDlg& panel, const ZPlayChannelInfo& channel) {
    if (!panel.CheckRight(kRightParameters)) return;
    CWaitCursor wait;
    IZLanguage* language = panel.GetLanguage();
    auto text = [language](const wchar_t* section, const wchar_t* key) {
        return language ? language->GetText(section, key) : std::wstring();
    };
    // Must stand before the sheet, which uses it throughout the modal run; locals are destroyed in
    // reverse order, so the sheet goes first.
    OrganVideoSheetContext context(panel);
    const std::wstring title =
        text(L"realtime", L"gu_text") + AnsiToWide(TextFromField(channel.channelId, sizeof channel.channelId));
    CVideoParamSheetEx sheet(channel, context, title, &panel);
    sheet.SetButtonTexts(text(L"public", L"p_OK"), text(L"public", L"p_cancel"), text(L"public", L"p_use"));
    sheet.DoModal(wait);
}

ZPlayChannelInfo ChannelRecordOf(const NodeInfo& node) {
    // Zeroed first, so the fields not filled below, such as the PU id, stay empty.
    ZPlayChannelInfo channel{};
    // The source and the target field each come with their own size, so the two need not be
    // equally long.
    CopyTextToField(channel.channelId, sizeof channel.channelId, TextFromField(node.id, sizeof node.id).c_str());
    CopyTextToField(channel.domainId, sizeof channel.domainId,
                    TextFromField(node.domainId, sizeof node.domainId).c_str());
    CopyTextToField(channel.domainRoute, sizeof channel.domainRoute,
                    BuildRouteText(node.routeCount, node.route).c_str());
    return channel;
}

ZPlayChannelInfo ChannelRecordOf(const FavoriteItem& item) {
    ZPlayChannelInfo channel{};
    CopyTextToField(channel.channelId, sizeof channel.channelId,
                    TextFromField(item.typeID, sizeof item.typeID).c_str());
    CopyTextToField(channel.domainId, sizeof channel.domainId,
                    TextFromField(item.domainID, sizeof item.domainID).c_str());
    // The favourite's path is already route text, so unlike a node's it needs no BuildRouteText.
    CopyTextToField(channel.domainRoute, sizeof channel.domainRoute,
                    TextFromField(item.domainPath, sizeof item.domainPath).c_str());
    return channel;
}
