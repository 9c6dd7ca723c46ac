#pragma once
// The first page of the device parameter sheet: what the device reports about
// itself (maker, dates, versions, type, numbers of channels, alarm inputs and
// outputs, serial ports), read once when the page is first shown and shown in
// read-only edits. It sends nothing: OK and Apply on it always succeed.
#include <memory>

#include "device/config/IZDevCfg.h"
#include "pages/CParamPage.h"

class CDevInfoPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2005;

    CDevInfoPage(IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;

    // Reads the device's information into the edits; no message when it fails.
    PageLoad LoadParams();

private:
    void CreateControls();

    ParamPageModel<IZDevCfg, DeviceInfo> m_model;
};
