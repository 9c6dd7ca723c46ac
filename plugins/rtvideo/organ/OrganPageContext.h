#pragma once
// What a device, screen or alarm sheet opened from the organisation panel
// reaches through it: the panel's language, the sheet's own
// device-configuration object (made for the sheet's device when the sheet
// opens, released when it closes), the CMS channel and session, the view's
// message box, the capability cache, the login language and the CMS version
// type.
#include "plugins/rtvideo/organ/DeviceConfigPtr.h"
#include "plugins/rtvideo/pages/IDevParamContext.h"

class COrganDevDlg;

class OrganPageContext final : public IDevParamContext {
public:
    OrganPageContext(COrganDevDlg& panel, const PageTarget& device);

    IZLanguage* Language() override;
    IDeviceConfig* DeviceConfig() override { return m_config.get(); }
    IZevoCommand* Command() override;
    std::string SessionId() override;
    std::string LoginDomainId() override;
    int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, UINT flags) override;
    bool GetDeviceAbility(const PageTarget& device, DeviceAbilityRecord* out) override;
    int LoginLanguage() override;
    int CmsVersionType() override;

private:
    COrganDevDlg& m_panel;
    DeviceConfigPtr m_config;
};
