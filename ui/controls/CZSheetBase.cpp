/*
 * Routes a tabbed sheet's messages and supplies its shared building blocks. Page selections and
 * the choice of closing commands go to the derived class through virtual methods; a closing
 * command turns into WM_CLOSE, which WindowProc leaves to CZDialog. OnCancel hides the pages
 * before it lets the base dialog end.
 */
#include "controls/CZSheetBase.h"

#include "controls/CImgButton.h"
#include "controls/CListCtrlSheet.h"
#include "controls/CZCustomPage.h"
#include "controls/ControlMessages.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QPainter>

CZSheetBase::CZSheetBase(const std::wstring& caption, int templateId, QWidget* parent) : CZDialog(templateId, parent) {
    MakeFrameless(this);
    setWindowTitle(QString::fromStdWString(caption));
    SetKeyPreview(this, SwallowReturnAndEscape);
}

CZSheetBase::~CZSheetBase() {
    // Pages belong to the caller (members of a derived sheet, as a rule):
    // those still alive leave the sheet instead of being deleted with it.
    for (QObject* child : children()) {
        if (auto* page = dynamic_cast<CZCustomPage*>(child)) page->setParent(nullptr);
    }
}

void CZSheetBase::CloseSheet() { SendMessage(WindowHandle(this), WM_CLOSE, 0, 0); }

LRESULT CZSheetBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAGELIST_SELECT:
        return OnPageListSelect(lParam);
    case WM_COMMAND:
        // Other commands end here with 0 as well and do not reach CZDialog, so a derived sheet has
        // to handle its own before calling this.
        if (IsCloseCommand(LOWORD(wParam))) CloseSheet();
        return 0;
    default:
        return CZDialog::WindowProc(msg, wParam, lParam);
    }
}

// The sheet owns the button as its Qt parent. No position is set here; the caller has to place it.
CImgButton* CZSheetBase::AddSheetButton(int id, const std::wstring& text) {
    auto* button = new CImgButton(12, this);
    SetDlgCtrlID(button, id);
    button->SetSharedImages(&m_skin.button, &m_skin.buttonSelected, 0, 0, true);
    button->setText(QString::fromStdWString(text));
    button->show();
    return button;
}

void CZSheetBase::CreatePageList(const QRect& rect) {
    m_pageList = new CListCtrlSheet(this);
    m_pageList->Create(rect, this, ID_SHEET_PAGELIST);
    m_pageList->SetSelectColor(Palette::kSelection);
}

void CZSheetBase::PaintPageDecor(QPainter& painter, const QRect& page, int iconRow,
                                 CSheetSkin::MissingTitleBar missing) const {
    if (!m_pageList || page.isNull()) return;
    CSheetSkin::FrameOutside(painter, page);
    CSheetSkin::FrameOutside(painter, m_pageList->geometry());
    // The corners are inclusive. For a page with left 150, right 549 and top 60 beside a list at y
    // 40, the bar runs from (149, 39) to (550, 58), 20 rows high, and leaves row 59 free.
    const QRect bar(QPoint(page.left() - 1, m_pageList->y() - 1), QPoint(page.right() + 1, page.top() - 2));
    m_skin.PaintTitleBar(painter, bar, m_pageList->GetRowIcon(iconRow), m_currentTitle, missing);
}

void CZSheetBase::OnCancel() {
    HidePages();
    CZDialog::OnCancel();
}

QSize CZSheetBase::PageSize(const QWidget* page) {
    // Qt sets WA_Resized on an explicit resize; a page without a valid hint falls back to its
    // present size.
    if (!page->testAttribute(Qt::WA_Resized) && page->sizeHint().isValid()) return page->sizeHint();
    return page->size();
}
