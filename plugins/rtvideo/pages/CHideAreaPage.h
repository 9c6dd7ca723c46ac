#pragma once
// The privacy-area tab of the video parameter sheet: the areas the device
// blanks out of the channel's picture, drawn over the live picture. The
// blanking colour is kept as the device reported it and sent back unchanged.
#include "device/config/IZVideoCfg.h"
#include "plugins/rtvideo/pages/CDetectAreaPage.h"

class CHideAreaPage : public CDetectAreaPage<IZVideoCfg, HideParameter> {
public:
    static constexpr int kTemplateId = 2018;
    static constexpr int kEditorId = 35120;

    CHideAreaPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;

protected:
    void ReadExtra(HideParameter& fresh) override { fresh.hideColor = Stored().hideColor; }
};
