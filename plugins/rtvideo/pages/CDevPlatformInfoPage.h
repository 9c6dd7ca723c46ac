#pragma once
// The platform access page: how the device reaches the platform (CMS and
// media server addresses and ports, read-only), the domain and PU ids it is
// known under, and the data protocol, the one value the operator changes.
#include "device/config/IZDevCfg.h"
#include "pages/CParamPage.h"
#include "pages/IDevParamContext.h"

class CDevPlatformInfoPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2007;

    CDevPlatformInfoPage(IDevParamContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;

    // Reads the platform record; no message when it fails.
    PageLoad LoadParams();

private:
    void CreateControls();
    // CMS version type 1: only the ids and the protocol row stay, the protocol where the CMS row was.
    void KeepProtocolRowOnly();

    IDevParamContext& m_devContext;
    ParamPageModel<IZDevCfg, PlatformInfo> m_model;
};
