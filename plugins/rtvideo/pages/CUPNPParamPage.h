#pragma once
// The UPnP page: the device's port mapping (on or off, network port, mode,
// server address, the data and web ports to map, the refresh interval) and
// the mapping results the device reports, shown read-only.
#include "device/config/IZDevCfg.h"
#include "pages/CParamPage.h"

class CUPNPParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2017;

    CUPNPParamPage(IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    PageLoad LoadParams();


private:
    void CreateControls();

    ParamPageModel<IZDevCfg, UPNPParameter> m_model;
};
