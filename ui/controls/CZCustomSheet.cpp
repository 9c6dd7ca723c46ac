/*
 * Runs a sheet of pages kept in a map by id, with m_currentPageId naming the shown one. AddPage
 * only records a page; OnInitDialog then builds the buttons, the first page and the page list in
 * that order, since the first page fixes the sheet's size and the m_pageRect from which list and
 * buttons are laid out. Later switches, from the list through OnPageListSelect or from code, go
 * through SetActivePage, which creates a page at its first showing and keeps title bar, highlight
 * and current id in step.
 */
#include "controls/CZCustomSheet.h"

#include "controls/CImgButton.h"
#include "controls/CListCtrlSheet.h"
#include "controls/CZCustomPage.h"
#include "controls/ControlMessages.h"
#include "controls/PublicTexts.h"
#include "controls/SkinLook.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace {

// Cuts a title to 30 UTF-16 units without splitting a surrogate pair.
void CopyTitle(char16_t (&field)[31], const std::wstring& title) {
    const QString text = QString::fromStdWString(title);
    int length = std::min<int>(static_cast<int>(text.size()), 30);
    // Of 40 units whose 30th is the first half of a pair, 29 are copied. The array's 31st place
    // holds the 0 when all 30 are used.
    if (length == 30 && text.at(29).isHighSurrogate()) length = 29;
    std::memcpy(field, text.utf16(), static_cast<size_t>(length) * sizeof(char16_t));
    field[length] = 0;
}

}  // namespace

CZCustomSheet::CZCustomSheet(const std::wstring& title, int templateId, QWidget* parent, int firstPageId)
    : CZSheetBase(title, templateId, parent), m_title(QString::fromStdWString(title)), m_currentPageId(firstPageId) {}

CZCustomSheet::~CZCustomSheet() = default;

void CZCustomSheet::SetButtonTexts(const std::wstring& text1, const std::wstring& text2, const std::wstring& text3) {
    m_buttonTexts[0] = text1;
    m_buttonTexts[1] = text2;
    m_buttonTexts[2] = text3;
}

// A second page under a known id is refused and the first one stays. List rows are made only in
// OnInitDialog, so a page added later gets none.
BOOL CZCustomSheet::AddPage(int pageId, CZCustomPage* page, const std::wstring& title, const QImage& icon) {
    if (m_pages.count(pageId) != 0) return FALSE;
    CustomSheetPage record;
    std::memset(record.title, 0, sizeof record.title);
    record.icon = icon;
    record.page = page;
    CopyTitle(record.title, title);
    m_pages.emplace(pageId, record);
    return TRUE;
}

CZCustomPage* CZCustomSheet::GetActivePage() const {
    const auto found = m_pages.find(m_currentPageId);
    return found != m_pages.end() ? found->second.page : nullptr;
}

CImgButton* CZCustomSheet::GetButton(int id) const {
    if (id == ID_CUSTOMSHEET_CLOSE) return m_close;
    const int index = id - ID_CUSTOMSHEET_BUTTON1;
    return index >= 0 && index < 3 ? m_buttons[index] : nullptr;
}

QRect CZCustomSheet::ClientArea() const {
    return QRect(QPoint(m_skin.borderLeft.width(), m_skin.title.height()),
                 QPoint(width() - m_skin.borderRight.width() - 1, height() - m_skin.borderBottom.height() - 1));
}

bool CZCustomSheet::OnInitDialog() {
    if (m_built) return true;
    m_built = true;
    for (int i = 0; i < 3; ++i) m_buttons[i] = AddSheetButton(ID_CUSTOMSHEET_BUTTON1 + i, m_buttonTexts[i]);
    m_close = new CImgButton(12, this);
    SetDlgCtrlID(m_close, ID_CUSTOMSHEET_CLOSE);
    m_close->SetImages("realtime\\cu_title_close.jpg", "realtime\\cu_sel_title_close.jpg");
    m_close->setAccessibleName(QString::fromStdWString(PublicText(L"p_close", L"Close")));
    m_close->show();

    // The list does not exist yet during this call, so its highlighted row is set further down.
    SetActivePage(m_currentPageId, TRUE);

    const int left = m_skin.borderLeft.width() + 5;
    const int top = m_skin.title.height() + 5;
    // With a 4-pixel left border the list runs from x 9 to 150, and the page starts at 164.
    CreatePageList(QRect(left, top, 150 - left, m_pageRect.bottom() + 1 - top));
    for (const auto& entry : m_pages) {
        const QString title = QString::fromUtf16(entry.second.title);
        m_pageList->InsertTab(entry.first, title);
        m_pageList->AddIcon(entry.first, entry.second.icon);
        if (entry.first == m_currentPageId) m_currentTitle = title;
    }
    // The shown page's row is the highlighted one.
    m_pageList->SetHighlightRow(m_currentPageId);
    // A resize inside SetActivePage can lay the buttons out before m_pageRect is set, so they are
    // placed again now.
    LayoutButtons();
    return true;
}

BOOL CZCustomSheet::SetActivePage(int pageId, BOOL first) {
    const auto found = m_pages.find(pageId);
    if (found == m_pages.end() || !found->second.page) return FALSE;
    CZCustomPage* page = found->second.page;
    if (!page->IsCreated()) {
        page->CreatePage(this);
        if (first) {
            const QSize size = PageSize(page);
            const int titleHeight = m_skin.title.height();
            const int barHeight = m_skin.pageTitle.height();
            // The first page's size decides the sheet's. A 400 x 300 page with 4-pixel side
            // borders, a 25-pixel title and a 20-pixel bar gives a sheet of 588 x 390 and a page
            // rectangle at (164, 50), leaving 40 pixels under the page for the buttons.
            resize(size.width() + m_skin.borderLeft.width() + m_skin.borderRight.width() + 180,
                   size.height() + titleHeight + barHeight + 45);
            m_pageRect =
                QRect(m_skin.borderLeft.width() + 160, barHeight + titleHeight + 5, size.width(), size.height());
        }
        page->setEnabled(true);
    }
    page->setGeometry(m_pageRect);

    if (pageId != m_currentPageId) {
        // GetActivePage goes by m_currentPageId, so the old page must be dealt with before the id
        // changes. WM_PAGE_LEAVE carries 0 for the page being left and 1, below, for the page
        // about to show. The answers are not read, so a page cannot hold back the switch.
        if (CZCustomPage* current = GetActivePage(); current && current->IsCreated()) {
            SendMessage(WindowHandle(current), WM_PAGE_LEAVE, 0, 0);
            current->hide();
        }
        m_currentPageId = pageId;
    }
    // Title bar and list follow the page, whoever switched it.
    m_currentTitle = QString::fromUtf16(found->second.title);
    if (m_pageList) m_pageList->SetHighlightRow(pageId);
    SendMessage(WindowHandle(page), WM_PAGE_LEAVE, 1, 0);
    page->show();
    update(QRect(0, m_pageRect.top() - 20, m_pageRect.right() + 1, m_pageRect.height() + 20));
    return TRUE;
}

LRESULT CZCustomSheet::OnPageListSelect(LPARAM lParam) {
    auto* info = reinterpret_cast<PageListClickInfo*>(lParam);
    if (!info) return -1;
    info->result = 0;
    // Another kind, a negative row or the shown page's own row switches nothing, but the sheet is
    // still repainted and the list still gets the focus.
    if (info->kind == 1 && info->item >= 0 && info->item != m_currentPageId) {
        m_currentTitle = m_pageList->GetItemText(info->item);
        CWaitCursor wait;
        SetActivePage(info->item, FALSE);
    }
    update();
    m_pageList->setFocus();
    return info->result;
}

bool CZCustomSheet::IsCloseCommand(int id) const { return id == ID_CUSTOMSHEET_BUTTON2 || id == ID_CUSTOMSHEET_CLOSE; }

void CZCustomSheet::HidePages() {
    for (auto& entry : m_pages) {
        // Pages not yet created have been hidden since their constructor. No WM_PAGE_LEAVE is sent
        // here.
        if (entry.second.page && entry.second.page->IsCreated()) entry.second.page->hide();
    }
}

void CZCustomSheet::LayoutButtons() {
    const QRect client = ClientArea();
    int x = (m_pageRect.left() + m_pageRect.width()) / 2 - 20;
    for (CImgButton* button : m_buttons) {
        // A resizeEvent can come before OnInitDialog has made the buttons.
        if (!button) continue;
        const int w = m_skin.button.width();
        const int h = m_skin.button.height();
        // Centres the button in a 40-pixel strip: with the client area ending at 386 and a button
        // 24 high, y is 386 - 8 - 24 = 354.
        const int y = (client.bottom() + 1) - (40 - h) / 2 - h;
        button->setGeometry(x, y, w, h);
        x += w + 20;
    }
    if (m_close) m_close->move(width() - m_close->width() - 3, 3);
}

void CZCustomSheet::resizeEvent(QResizeEvent* event) {
    CZSheetBase::resizeEvent(event);
    LayoutButtons();
}

void CZCustomSheet::mousePressEvent(QMouseEvent* event) {
    // The sheet is moved by dragging its face.
    if (event->button() == Qt::LeftButton) ArmWindowMove(this, event->globalPosition().toPoint());
    CZSheetBase::mousePressEvent(event);
}

void CZCustomSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Palette::kWindowFace));
    // The close button is a control of its own here.
    m_skin.PaintFrame(painter, width(), height(), QPoint(width(), 0), false);
    m_skin.PaintCaption(painter, 8, 5, m_title);
    PaintPageDecor(painter, m_pageRect, m_currentPageId, CSheetSkin::MissingTitleBar::Gradient);
}
