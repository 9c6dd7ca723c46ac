#pragma once
// What a device, screen or alarm sheet opened from the organisation panel
// reaches through it beyond every sheet's share (OrganContextBase): the
// capability cache, the login language and the CMS version type.
#include "pages/IDevParamContext.h"
#include "plugins/rtvideo/organ/OrganContextBase.h"

class OrganPageContext final : public OrganContextBase<IDevParamContext> {
public:
    OrganPageContext(COrganDevDlg& panel, const PageTarget& device);

    bool GetDeviceAbility(const PageTarget& device, DeviceAbilityRecord* out) override;
    int LoginLanguage() override;
    int CmsVersionType() override;
};
