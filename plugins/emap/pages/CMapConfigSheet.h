#pragma once
// The e-map tab's local settings sheet: one page, the linkage settings, with
// the OK and Apply of every parameter sheet.
#include <memory>
#include <string>

#include "pages/CParamSheet.h"

class CLinkagePage;
class ILinkageSettingsOwner;

class CMapConfigSheet : public CParamSheet {
public:
    CMapConfigSheet(const std::wstring& title, ILinkageSettingsOwner& owner, bool wideList, QWidget* parent);
    ~CMapConfigSheet() override;

    CLinkagePage* LinkagePage() const { return m_page.get(); }

private:
    std::unique_ptr<CLinkagePage> m_page;
};
