#pragma once
// The one page of the screen parameter sheet: the output resolution of a
// display channel (a decoder's screen), as an index into a fixed list of
// eighteen sizes. The channel is addressed by its GU id.
#include "device/config/IZVideoCfg.h"
#include "pages/CParamPage.h"

class CScreenParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2043;
    static constexpr int kResolutionListId = 2044;

    // `channel.puId` holds the GU id of the display channel.
    CScreenParamPage(IParamPageContext& context, PageTarget channel, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    PageLoad LoadParams();

private:
    ParamPageModel<IZVideoCfg, ResolutionInfo> m_model;
};

// The resolution texts in index order ("1680 × 900" stands at 12 and 13).
extern const char* const kScreenResolutions[18];
