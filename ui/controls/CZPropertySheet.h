#pragma once
// The base of the plug-ins' tabbed settings dialogs: caption, borders and
// close button drawn from the skin pictures, a vertical page list with an icon
// per page at the left, a title bar with the current page's icon and name over
// the page, and OK (3200), Cancel (3201) and Apply (3202) image buttons under
// it. OK and Cancel close the sheet; derived sheets handle OK and Apply in
// WindowProc (WM_COMMAND) by calling ApplyPage of their pages, then CloseSheet.
// With notify pages set, the current page gets WM_PAGE_LEAVE (wParam 0)
// before each page change. Return and Escape close nothing.
#include "controls/CZSheetBase.h"

#include <QImage>

#include "common/ReleasePtr.h"

#include <string>
#include <utility>
#include <vector>

class CZPropertyPage;
class IZLanguage;

class CZPropertySheet : public CZSheetBase {
public:
    CZPropertySheet(const std::wstring& skinTitle, const std::wstring& caption, QWidget* parent,
                    BOOL notifyPages = FALSE, int firstPage = 0);
    ~CZPropertySheet() override;

    // 1: the page list area is 190 pixels wide instead of 160; before the sheet is built.
    void SetWideTabList(BOOL wide) { m_widePageList = wide != FALSE; }
    void AddPage(CZPropertyPage* page, const QImage& icon = QImage());
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CZPropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return m_currentPage; }
    CZPropertyPage* GetActivePage() const { return GetPage(m_currentPage); }
    // Shows the page with the index as a click on its row does.
    BOOL SetActivePage(int index);

    // Builds the sheet; runs once, when the sheet is first shown (or called before).
    bool OnInitDialog() override;

    QRect GetPageRect() const;  // in the sheet's own coordinates
    CImgButton* GetButton(int id) const;
    QRect GetCloseRect() const;
    bool IsCloseHot() const { return m_closeHot; }

protected:
    // OK and Apply of a sheet that applies only the page on display: OK applies
    // it under the wait cursor and closes the sheet when the page agrees; Apply
    // applies it and stays. True when `id` was one of the two.
    bool ApplyActivePageCommand(int id);

    LRESULT OnPageListSelect(LPARAM lParam) override;
    bool IsCloseCommand(int id) const override;
    void HidePages() override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPoint ClientOrigin() const;
    void ShowPage(int index);

    ReleasePtr<IZLanguage> m_language;  // one reference, released with the sheet
    QString m_skinTitle;
    QRect m_pageRect;  // client coordinates
    int m_currentPage;
    std::vector<std::pair<CZPropertyPage*, QImage>> m_pages;
    bool m_closeHot = false;
    std::wstring m_buttonTexts[3];
    CImgButton* m_buttons[3] = {};
    bool m_notifyPages;
    bool m_widePageList = false;
};
