#pragma once
// The sheet of every plug-in's parameter and settings pages: OK and Apply
// apply the page shown (under the wait cursor); OK then closes the sheet when
// the page has nothing left to send, Apply keeps it open. Cancel closes
// without applying (the base). The page list carries the accessible name the
// sheet is given.
#include <string>

#include "controls/CZPropertySheet.h"

class IParamPageContext;
class IZLanguage;

class CParamSheet : public CZPropertySheet {
public:
    // `pageListName`: the page list's accessible name ("realtime" / "page_list").
    CParamSheet(const std::wstring& title, const std::wstring& caption, QWidget* parent, std::wstring pageListName);

    bool OnInitDialog() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // "realtime" / "page_list" in the language (empty without one).
    static std::wstring PageListName(IZLanguage* language);
    static std::wstring PageListName(IParamPageContext& context);

private:
    std::wstring m_pageListName;
};
