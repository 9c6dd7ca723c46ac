#pragma once
// A page of the property sheet: a child dialog in the window face colour with
// a title (its name in the page list) and the page's ApplyPage.
#include "controls/CZCustomPage.h"

#include <string>

class CZPropertyPage : public CZCustomPage {
public:
    explicit CZPropertyPage(int templateId, QWidget* parent = nullptr);

    void SetTitle(const std::wstring& title) { m_title = title; }
    const std::wstring& GetTitle() const { return m_title; }

private:
    std::wstring m_title;
};
