#include "plugins/rtvideo/organ/OrganPageContext.h"

#include "common/StringUtil.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/OrganSession.h"

OrganPageContext::OrganPageContext(COrganDevDlg& panel, const PageTarget& device)
    : m_panel(panel), m_config(panel.Session().NewDeviceConfig(device.puId, device.domainId)) {}

IZLanguage* OrganPageContext::Language() { return m_panel.GetLanguage(); }

IZevoCommand* OrganPageContext::Command() { return m_panel.GetCommand(); }

std::string OrganPageContext::SessionId() { return m_panel.GetSessionId(); }

std::string OrganPageContext::LoginDomainId() { return m_panel.GetOwnDomainId(); }

int OrganPageContext::ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption,
                                     UINT flags) {
    return m_panel.ShowMessageBox(flags, WindowHandle(parent), text, caption);
}

bool OrganPageContext::GetDeviceAbility(const PageTarget& device, DeviceAbilityRecord* out) {
    ZPlayChannelInfo channel{};
    CopyTextToField(channel.deviceId, sizeof channel.deviceId, device.puId.c_str());
    CopyTextToField(channel.domainId, sizeof channel.domainId, device.domainId.c_str());
    CopyTextToField(channel.domainRoute, sizeof channel.domainRoute, device.route.c_str());
    return m_panel.GetDeviceAbility(&channel, 0, out) != 0;
}

int OrganPageContext::LoginLanguage() { return m_panel.GetLoginLanguage(); }

int OrganPageContext::CmsVersionType() { return m_panel.GetCmsVersionType(); }
