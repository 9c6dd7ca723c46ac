#pragma once
// The FTP page: the server the device uploads to (address, port, folder,
// user, password). The password edit is masked; the record goes out only
// when something changed.
#include "device/config/IZDevCfg.h"
#include "pages/CParamPage.h"

class CFTPParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2009;

    CFTPParamPage(IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    PageLoad LoadParams();

private:
    void CreateControls();

    ParamPageModel<IZDevCfg, FTPParameter> m_model;
};
