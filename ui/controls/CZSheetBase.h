#pragma once
// What the two tabbed sheets share: a frameless modal dialog in the skin with
// a page list, image buttons whose clicks reach the sheet as WM_COMMAND, Return and Escape swallowed, closing by
// WM_CLOSE, and the drawing of the frames around page and list and of the page title bar.
#include "common/WinTypes.h"
#include "controls/CSheetSkin.h"
#include "controls/CZDialog.h"
#include "controls/SheetMessages.h"

#include <string>

class CImgButton;
class CListCtrlSheet;

class CZSheetBase : public CZDialog {
public:
    ~CZSheetBase() override;

    // Sends WM_CLOSE to the sheet, which ends it with IDCANCEL.
    void CloseSheet();
    // Ends the sheet with IDCANCEL; the pages' windows go with it.
    void OnCancel() override;

    CListCtrlSheet* GetPageList() const { return m_pageList; }
    const QString& GetCurrentPageTitle() const { return m_currentTitle; }

    // WM_PAGELIST_SELECT, WM_COMMAND of the closing buttons, WM_CLOSE.
    // Derived sheets handle their other commands and call this one.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    CZSheetBase(const std::wstring& caption, int templateId, QWidget* parent);

    virtual LRESULT OnPageListSelect(LPARAM lParam) = 0;
    virtual bool IsCloseCommand(int id) const = 0;
    // The pages' windows go with the sheet.
    virtual void HidePages() = 0;

    // The size a page asks for: its size hint until it was sized, then its size.
    static QSize PageSize(const QWidget* page);
    // A visible button with the skin's button faces and the text.
    CImgButton* AddSheetButton(int id, const std::wstring& text);
    // The page list in the rectangle, with the sheets' selection colour.
    void CreatePageList(const QRect& rect);
    // Frames around the page and the list, and the title bar over the page.
    void PaintPageDecor(QPainter& painter, const QRect& page, int iconRow, CSheetSkin::MissingTitleBar missing) const;

    CSheetSkin m_skin;
    CListCtrlSheet* m_pageList = nullptr;  // child of the sheet
    QString m_currentTitle;
    bool m_built = false;  // OnInitDialog has run
};
