/*
 * Builds a sheet around its largest page, switches between pages and applies the current one.
 * Pages have to be added first, because OnInitDialog sizes the window and fills the page list once
 * from what m_pages then holds. SetActivePage goes through OnPageListSelect, the handler for the
 * page list, so the title, the visible page and m_currentPage change together. m_pageRect is kept
 * in client coordinates, inside the frame, and ClientOrigin shifts it to the sheet's own.
 */
#include "controls/CZPropertySheet.h"

#include "controls/CImgButton.h"
#include "controls/CListCtrlSheet.h"
#include "controls/CZPropertyPage.h"
#include "controls/ControlMessages.h"
#include "controls/PublicTexts.h"
#include "controls/SkinLook.h"
#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kTabTop = 7;
constexpr int kListWidth = 160;
constexpr int kWideListWidth = 190;

}  // namespace

CZPropertySheet::CZPropertySheet(const std::wstring& skinTitle, const std::wstring& caption, QWidget* parent,
                                 BOOL notifyPages, int firstPage)
    : CZSheetBase(caption, 0, parent),
      m_skinTitle(QString::fromStdWString(skinTitle)),
      m_currentPage(firstPage),
      m_notifyPages(notifyPages != FALSE) {
    // Without tracking, move events arrive only while a button is held, and the close button would
    // not light up under the mouse.
    setMouseTracking(true);
    m_language.reset(ZevoCreateLanguage());
    const wchar_t* keys[3] = {L"p_OK", L"p_cancel", L"p_use"};
    // Before a language file is loaded the texts are empty; the buttons then
    // say what the Chinese language file says.
    const wchar_t* fallback[3] = {L"确定", L"取消", L"应用"};
    for (int i = 0; i < 3; ++i) m_buttonTexts[i] = PublicText(keys[i], fallback[i]);
}

CZPropertySheet::~CZPropertySheet() = default;

void CZPropertySheet::AddPage(CZPropertyPage* page, const QImage& icon) {
    // Only the plain pointer is stored, so the page must live as long as the sheet uses it. A null
    // page is dropped and takes no index.
    if (page) m_pages.emplace_back(page, icon);
}

CZPropertyPage* CZPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)].first : nullptr;
}

CImgButton* CZPropertySheet::GetButton(int id) const {
    // The three ids are consecutive: 3202 - 3200 gives index 2, the Apply button. Before the sheet
    // is built the result is null.
    const int index = id - ID_PROPSHEET_OK;
    return index >= 0 && index < 3 ? m_buttons[index] : nullptr;
}

QPoint CZPropertySheet::ClientOrigin() const { return QPoint(m_skin.borderLeft.width(), m_skin.title.height()); }

QRect CZPropertySheet::GetPageRect() const { return m_pageRect.translated(ClientOrigin()); }

QRect CZPropertySheet::GetCloseRect() const {
    return QRect(width() - m_skin.close.width() - 3, 0, m_skin.close.width(), m_skin.close.height());
}

bool CZPropertySheet::OnInitDialog() {
    // A second run would add the rows and buttons again.
    if (m_built) return true;
    m_built = true;
    // A first page out of range falls back to 0; with no pages at all GetPage still returns null
    // for it.
    if (m_currentPage < 0 || m_currentPage >= GetPageCount()) m_currentPage = 0;

    // Every page takes the size of the largest one.
    QSize pageSize(0, 0);
    for (const auto& entry : m_pages) pageSize = pageSize.expandedTo(PageSize(entry.first));

    const int listWidth = m_widePageList ? kWideListWidth : kListWidth;
    const int left = m_skin.borderLeft.width();
    const int right = m_skin.borderRight.width();
    const int barHeight = std::max(m_skin.pageTitle.height(), 22);
    // The page stands after the list area, its right edge 20 pixels left of
    // the sheet's right edge.
    m_pageRect = QRect(listWidth, kTabTop + barHeight, pageSize.width(), pageSize.height());
    // The right border is taken off here because resize adds it again. With a 160 list, a 400 page
    // and a border of 4 the client is 576 wide.
    const int clientWidth = listWidth + pageSize.width() + 20 - right;
    const int clientHeight = m_pageRect.bottom() + 1 + 5 + 23 + 10;
    resize(left + clientWidth + right, m_skin.title.height() + clientHeight + m_skin.borderBottom.height());

    const QPoint origin = ClientOrigin();
    // A QRect made from two points includes both corners, hence the -1. With a list width of 160
    // and a left border of 4, x runs from 9 to 140.
    const QRect listRect(QPoint(left + 5, kTabTop), QPoint(listWidth - left - 15 - 1, m_pageRect.bottom()));
    CreatePageList(listRect.translated(origin));
    for (int i = 0; i < GetPageCount(); ++i) {
        const QString title = QString::fromStdWString(m_pages[static_cast<size_t>(i)].first->GetTitle());
        m_pageList->InsertTab(i, title);
        if (i == m_currentPage) m_currentTitle = title;
    }
    for (int i = 0; i < GetPageCount(); ++i) m_pageList->AddIcon(i, m_pages[static_cast<size_t>(i)].second);
    // The shown page's row is the highlighted one.
    m_pageList->SetHighlightRow(m_currentPage);

    // With the page's right edge at 560 the first button starts at 260; if each is 80 wide, the
    // next two start at 360 and 460.
    int x = (m_pageRect.right() + 1) / 2 - 20;
    for (int i = 0; i < 3; ++i) {
        CImgButton* button = AddSheetButton(ID_PROPSHEET_OK + i, m_buttonTexts[i]);
        button->move(QPoint(x, m_pageRect.bottom() + 1 + 5) + origin);
        m_buttons[i] = button;
        x += button->width() + 20;
    }
    ShowPage(m_currentPage);
    return true;
}

// Hiding the previous page and updating m_currentPage are left to the caller.
void CZPropertySheet::ShowPage(int index) {
    CZPropertyPage* page = GetPage(index);
    if (!page) return;
    page->CreatePage(this);
    page->setGeometry(GetPageRect());
    page->show();
}

BOOL CZPropertySheet::SetActivePage(int index) {
    if (!GetPage(index)) return FALSE;
    // The record is on the stack, which is enough because the handler is called directly. For the
    // page already shown, only the list is redrawn and focused, and the result is still TRUE.
    PageListClickInfo info{1, 0, 0, index, 0};
    if (m_pageList) m_pageList->SetHighlightRow(index);
    OnPageListSelect(reinterpret_cast<LPARAM>(&info));
    return TRUE;
}

LRESULT CZPropertySheet::OnPageListSelect(LPARAM lParam) {
    auto* info = reinterpret_cast<PageListClickInfo*>(lParam);
    if (!info) return -1;
    info->result = 0;
    // Other kinds, negative rows, the current row and rows without a page change nothing.
    if (info->kind == 1 && info->item >= 0 && info->item != m_currentPage && GetPage(info->item)) {
        CZPropertyPage* current = GetActivePage();
        // Sent while the old page is still visible and current. The reply is not looked at, so a
        // page cannot refuse the change.
        if (m_notifyPages && current && current->IsCreated()) SendMessage(WindowHandle(current), WM_PAGE_LEAVE, 0, 0);
        CWaitCursor wait;
        m_currentTitle =
            m_pageList ? m_pageList->GetItemText(info->item) : QString::fromStdWString(GetPage(info->item)->GetTitle());
        if (current) current->hide();
        ShowPage(info->item);
        const QRect page = GetPageRect();
        // Covers the list, the page and the 20 pixels above it. update only queues the painting,
        // so paintEvent already sees the new m_currentPage set below.
        update(QRect(QPoint(ClientOrigin().x(), page.top() - 20), QPoint(page.right(), page.bottom())));
        m_currentPage = info->item;
    }
    if (m_pageList) {
        m_pageList->update();
        m_pageList->setFocus();
    }
    return info->result;
}

bool CZPropertySheet::IsCloseCommand(int id) const { return id == ID_PROPSHEET_OK || id == ID_PROPSHEET_CANCEL; }

void CZPropertySheet::HidePages() {
    for (auto& entry : m_pages) {
        // Pages that were never shown may have no window yet and are passed over.
        if (entry.first->IsCreated()) entry.first->hide();
    }
}

void CZPropertySheet::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Tested before the title bar, which the close button overlaps; otherwise pressing it
        // would start moving the window.
        if (GetCloseRect().contains(at)) return;  // the close button acts on release
        if (at.y() < m_skin.title.height()) {
            ArmWindowMove(this, event->globalPosition().toPoint());
            return;
        }
    }
    CZSheetBase::mousePressEvent(event);
}

void CZPropertySheet::mouseMoveEvent(QMouseEvent* event) {
    const bool hot = GetCloseRect().contains(event->position().toPoint());
    if (hot != m_closeHot) {
        m_closeHot = hot;
        // The picture is painted 2 pixels lower than this rectangle starts, so the repainted area
        // reaches 2 pixels further down.
        update(GetCloseRect().adjusted(0, 0, 0, 2));
    }
    CZSheetBase::mouseMoveEvent(event);
}

void CZPropertySheet::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && GetCloseRect().contains(event->position().toPoint())) {
        m_closeHot = false;
        CloseSheet();
        return;
    }
    CZSheetBase::mouseReleaseEvent(event);
}

void CZPropertySheet::leaveEvent(QEvent* event) {
    // Once the mouse is outside the sheet no move event comes to clear the highlight.
    if (m_closeHot) {
        m_closeHot = false;
        update(GetCloseRect().adjusted(0, 0, 0, 2));
    }
    CZSheetBase::leaveEvent(event);
}

void CZPropertySheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Palette::kWindowFace));
    m_skin.PaintFrame(painter, width(), height(), QPoint(width() - m_skin.close.width() - 3, 2), m_closeHot);
    m_skin.PaintCaption(painter, 10, 5, m_skinTitle);
    PaintPageDecor(painter, GetPageRect(), m_currentPage, CSheetSkin::MissingTitleBar::Flat);
}

bool CZPropertySheet::ApplyActivePageCommand(int id) {
    if (id != ID_PROPSHEET_OK && id != ID_PROPSHEET_APPLY) return false;
    CZPropertyPage* page = GetActivePage();
    // Starts as TRUE so that OK still closes a sheet whose current page is absent or not created.
    BOOL applied = TRUE;
    if (page && page->IsCreated()) {
        CWaitCursor wait;
        applied = page->ApplyPage();
    }
    // A page that returns FALSE keeps the sheet open on OK. The function returns true even then,
    // since that only says the id was handled.
    if (id == ID_PROPSHEET_OK && applied) CloseSheet();
    return true;
}
