#pragma once
// What every sheet opened from the organisation panel reaches through it
// whatever the sheet: the panel's language, the sheet's own
// device-configuration object (made for the sheet's device when it opens,
// released when it closes), the CMS channel and session and the view's
// message box. `Context` is the sheet's own context interface, a kind of
// page context.
#include <string>

#include "device/DeviceConfigPtr.h"
#include "pages/IParamPageContext.h"

class COrganDevDlg;

template <class Context>
class OrganContextBase : public Context {
public:
    IZLanguage* Language() override;
    IDeviceConfig* DeviceConfig() override { return m_config.get(); }
    IZevoCommand* Command() override;
    std::string SessionId() override;
    std::string LoginDomainId() override;
    int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, UINT flags) override;

protected:
    OrganContextBase(COrganDevDlg& panel, const std::string& puId, const std::string& domainId);
    ~OrganContextBase() = default;

    COrganDevDlg& m_panel;

private:
    DeviceConfigPtr m_config;
};
