#pragma once
// The screen parameter sheet: one page, the output resolution of a display
// channel.
#include <memory>
#include <string>

#include "pages/CParamSheet.h"
#include "pages/IDevParamContext.h"

class CScreenParamPage;

class CScreenParamSheet : public CParamSheet {
public:
    // `channel.puId` holds the display channel's GU id.
    CScreenParamSheet(const std::wstring& title, const std::wstring& caption, PageTarget channel,
                      IDevParamContext& context, QWidget* parent);
    ~CScreenParamSheet() override;

    CScreenParamPage* Page() const { return m_page.get(); }

private:
    std::unique_ptr<CScreenParamPage> m_page;
};
