#pragma once
// The PTZ tab of the video parameter sheet: how the device talks to the
// pan-tilt-zoom head of one channel (protocol, address, baud rate, data and
// stop bits, parity). A value the device reports that no list carries (a baud
// rate of 14400, an address of 300) is kept as it is, so an untouched OK sends nothing.
#include "device/config/IPTZCfg.h"
#include "pages/CParamPage.h"

class CPTZParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2013;

    // `page` binds the sheet's object (the channel's PU id); `channel` names
    // the channel (its GU id) in the requests.
    CPTZParamPage(IParamPageContext& context, PageTarget page, PageTarget channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    PageLoad LoadParams();

private:
    void CreateControls();

    ParamPageModel<IPTZCfg, PTZParameter> m_model;
};
