#pragma once
// What the parameter sheets the panel opens reach through it: its language,
// its shared device-configuration object, the CMS channel and session, the
// view's message box, the capability cache, the login language and the CMS
// version type.
#include "plugins/rtvideo/pages/IDevParamContext.h"

class COrganDevDlg;

class OrganPageContext final : public IDevParamContext {
public:
    explicit OrganPageContext(COrganDevDlg& panel) : m_panel(panel) {}

    IZLanguage* Language() override;
    IDeviceConfig* DeviceConfig() override;
    IZevoCommand* Command() override;
    std::string SessionId() override;
    std::string LoginDomainId() override;
    int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, UINT flags) override;
    bool GetDeviceAbility(const PageTarget& device, DeviceAbilityRecord* out) override;
    int LoginLanguage() override;
    int CmsVersionType() override;

private:
    COrganDevDlg& m_panel;
};
