/*
 * Answers a sheet's further questions through the panel, turning the sheet's page target into the
 * channel record that the panel's capability query takes.
 */
#include "plugins/rtvideo/organ/OrganPageContext.h"

#include "common/StringUtil.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"

OrganPageContext::OrganPageContext(COrganDevDlg& panel, const PageTarget& device)
    : OrganContextBase(panel, device.puId, device.domainId) {}

bool OrganPageContext::GetDeviceAbility(const PageTarget& device, DeviceAbilityRecord* out) {
    ZPlayChannelInfo channel{};
    // Only the device id, domain and route are filled in; the rest stays zero. PuIdOf reads the
    // device id first, so the empty play key does not matter.
    CopyTextToField(channel.deviceId, sizeof channel.deviceId, device.puId.c_str());
    CopyTextToField(channel.domainId, sizeof channel.domainId, device.domainId.c_str());
    CopyTextToField(channel.domainRoute, sizeof channel.domainRoute, device.route.c_str());
    return m_panel.GetDeviceAbility(&channel, 0, out) != 0;
}

int OrganPageContext::LoginLanguage() { return m_panel.GetLoginLanguage(); }

int OrganPageContext::CmsVersionType() { return m_panel.GetCmsVersionType(); }
