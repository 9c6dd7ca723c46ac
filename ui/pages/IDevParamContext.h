#pragma once
// What the pages and sheets of the device parameters reach beyond the page
// base: the device's capability record (through the panel's cache), the
// login language that widens the sheet's page list, and the CMS version type
// that trims the platform page.
#include "device/config/DeviceAbilityCache.h"
#include "pages/IParamPageContext.h"
#include "pages/PageTarget.h"

class IDevParamContext : public IParamPageContext {
public:
    // The device's 120-byte capability record (channel 0); false when there is none.
    virtual bool GetDeviceAbility(const PageTarget& device, DeviceAbilityRecord* out) = 0;
    // culogin/login_lang as read when the panel was made (0 when absent).
    virtual int LoginLanguage() = 0;
    // culogin/cmsVerType as the live view read it.
    virtual int CmsVersionType() = 0;

protected:
    ~IDevParamContext() = default;
};
