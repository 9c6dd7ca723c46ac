#pragma once
// The OK and Apply of the parameter sheets: both apply the page shown (under
// the wait cursor); OK then closes the sheet when the page has nothing left to
// send, Apply keeps it open. Cancel closes without applying (the base).
#include <string>

#include "controls/CZPropertySheet.h"
#include "pages/IParamPageContext.h"

class CParamSheet : public CZPropertySheet {
public:
    // `pageListName`: the page list's accessible name ("realtime" / "page_list").
    CParamSheet(const std::wstring& title, const std::wstring& caption, QWidget* parent, std::wstring pageListName);

    bool OnInitDialog() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    static std::wstring PageListName(IParamPageContext& context);

private:
    std::wstring m_pageListName;
};
