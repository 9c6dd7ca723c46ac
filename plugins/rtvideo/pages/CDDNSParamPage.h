#pragma once
// The DDNS page: whether the device registers itself with a dynamic-DNS
// service, which service, the port, the domain name, the account and the
// update interval. The password is shown masked.
#include "device/config/IZDevCfg.h"
#include "pages/CParamPage.h"

class CDDNSParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2028;

    CDDNSParamPage(IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    PageLoad LoadParams();


private:
    void CreateControls();

    ParamPageModel<IZDevCfg, DdnsConfig> m_model;
};
