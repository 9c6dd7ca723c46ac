#include "plugins/emap/pages/CMapConfigSheet.h"

#include "plugins/emap/pages/CLinkagePage.h"
#include "plugins/emap/pages/ILinkageSettingsOwner.h"

CMapConfigSheet::CMapConfigSheet(const std::wstring& title, ILinkageSettingsOwner& owner, bool wideList,
                                 QWidget* parent)
    : CParamSheet(title, title, parent, owner.Text("realtime", "page_list")) {
    SetWideTabList(wideList ? TRUE : FALSE);
    m_page = std::make_unique<CLinkagePage>(owner);
    m_page->SetTitle(owner.Text("EMap", "linkage_cfg"));
    AddPage(m_page.get());
}

CMapConfigSheet::~CMapConfigSheet() {
    // The page is a child of the sheet once shown: it goes first.
    m_page.reset();
}
