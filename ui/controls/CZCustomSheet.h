#pragma once
// The skinned tabbed dialog of multi-page settings: caption, borders and close
// button painted from the skin pictures, a vertical page list on the left, a
// title bar with the page's icon and name, the current page beside it and
// three image buttons under the page. Pages are registered under ids that
// double as rows of the page list (0, 1, 2 ...), are created when first shown
// and kept until the sheet closes.
//
// Buttons 3300 and 3302 reach the derived sheet as WM_COMMAND through
// WindowProc (it calls ApplyPage of its pages); button 3301 and the close
// button 3303 close the sheet. The sheet is moved by dragging its face.
#include "controls/CZSheetBase.h"

#include <QImage>

#include <map>
#include <string>

class CZCustomPage;

// One registered page.
struct CustomSheetPage {
    QImage icon;         // 16 x 16; may be null
    char16_t title[31];  // at most 30 UTF-16 units and a terminating 0
    CZCustomPage* page;  // the caller's
};

class CZCustomSheet : public CZSheetBase {
public:
    CZCustomSheet(const std::wstring& title, int templateId, QWidget* parent, int firstPageId);
    ~CZCustomSheet() override;

    // Texts of buttons 3300, 3301, 3302; effective before the sheet is built.
    void SetButtonTexts(const std::wstring& text1, const std::wstring& text2, const std::wstring& text3);
    // FALSE when the id is already registered. The title is cut to 30 characters.
    BOOL AddPage(int pageId, CZCustomPage* page, const std::wstring& title, const QImage& icon = QImage());
    // Shows the page with the id; FALSE when the id is unknown.
    BOOL SetActivePage(int pageId, BOOL first);
    CZCustomPage* GetActivePage() const;
    int GetActivePageId() const { return m_currentPageId; }

    // Builds the sheet; runs once, when the sheet is first shown (or called before).
    bool OnInitDialog() override;

    QRect GetPageRect() const { return m_pageRect; }
    CImgButton* GetButton(int id) const;

protected:
    LRESULT OnPageListSelect(LPARAM lParam) override;
    bool IsCloseCommand(int id) const override;
    void HidePages() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect ClientArea() const;
    void LayoutButtons();

    CImgButton* m_buttons[3] = {};
    CImgButton* m_close = nullptr;
    std::wstring m_buttonTexts[3];
    QString m_title;
    int m_currentPageId;
    std::map<int, CustomSheetPage> m_pages;
    QRect m_pageRect;
};
