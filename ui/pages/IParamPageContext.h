#pragma once
// What a parameter page reaches through the panel that built its sheet: the
// language, the device-configuration object all pages share (made for the
// sheet's device when the sheet opens; borrowed, never released or re-targeted
// by a page), the CMS channel and session, and the live view's
// message box.
#include <string>

#include "common/WinTypes.h"

class IDeviceConfig;
class IZLanguage;
class IZevoCommand;
class QWidget;

class IParamPageContext {
public:
    virtual IZLanguage* Language() = 0;
    virtual IDeviceConfig* DeviceConfig() = 0;
    virtual IZevoCommand* Command() = 0;
    virtual std::string SessionId() = 0;
    // The domain id the CMS session was opened for.
    virtual std::string LoginDomainId() = 0;
    // The live view's message box; the answer is the button pressed.
    virtual int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, UINT flags) = 0;

protected:
    ~IParamPageContext() = default;
};
