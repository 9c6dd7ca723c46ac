#pragma once
// The e-map tab's local settings sheet: one page, the linkage settings. OK
// applies the page and closes when it agrees; Apply applies and stays.
#include <memory>
#include <string>

#include "controls/CZPropertySheet.h"

class CLinkagePage;
class ILinkageSettingsOwner;

class CMapConfigSheet : public CZPropertySheet {
public:
    CMapConfigSheet(const std::wstring& title, ILinkageSettingsOwner& owner, bool wideList, QWidget* parent);
    ~CMapConfigSheet() override;

    CLinkagePage* LinkagePage() const { return m_page.get(); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<CLinkagePage> m_page;
};
