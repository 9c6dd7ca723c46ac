/*
 * Paints a list's column headings in three flat colours and keeps column widths from falling below
 * a minimum. In check-box mode it also carries a select-all box whose state runs both ways: a
 * click on the box reaches WindowProc, which passes the new state to the list's rows, while the
 * list calls SetSelectAllCheck and EnableSelectAll as its rows change. The box exists only after
 * CreateSelectAllBox, so the methods here that use it test m_selectAll first.
 */
#include "controls/CZHeadCtrl.h"

#include "controls/CZCheckBox.h"
#include "controls/CZListCtrl.h"
#include "controls/ControlMessages.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"

#include <QPainter>

namespace {
constexpr int kSelectAllId = 3901;
constexpr int kMinimumWidth = 26;
constexpr int kMinimumWidthWithBox = 42;
// The box covers x 5 to 20 of the header, so column 0's heading moves right by 21 to clear it.
constexpr int kBoxTextShift = 21;
}  // namespace

CZHeadCtrl::CZHeadCtrl(CZListCtrl* list)
    : QHeaderView(Qt::Horizontal, list),
      m_list(list),
      m_text(Palette::kHeaderText),
      m_line(Palette::kHeaderLine),
      m_background(Palette::kHeaderFace) {
    setFont(MakeFont("宋体", 12));
    setMinimumSectionSize(kMinimumWidth);
    setHighlightSections(false);
    // A narrower width than the minimum is raised back to it.
    connect(this, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        const int minimum = MinimumWidth(logical);
        // resizeSection emits sectionResized again, and the flag keeps that nested call from
        // correcting the width a second time. With the select-all box, column 0 dragged to 30
        // returns to 42.
        if (newSize < minimum && !m_keepingMinimum) {
            m_keepingMinimum = true;
            resizeSection(logical, minimum);
            m_keepingMinimum = false;
        }
    });
}

CZHeadCtrl::~CZHeadCtrl() = default;

void CZHeadCtrl::SetColors(COLORREF text, COLORREF line, COLORREF background) {
    m_text = text;
    m_line = line;
    m_background = background;
    viewport()->update();
}

void CZHeadCtrl::CreateSelectAllBox() {
    if (m_selectAll) return;
    m_selectAll = new CZCheckBox(this);  // tells the header (its parent) of clicks
    SetDlgCtrlID(m_selectAll, kSelectAllId);
    // The list enables the box when rows are inserted.
    m_selectAll->setEnabled(false);
    PlaceSelectAllBox();
    m_selectAll->show();
    if (count() > 0 && sectionSize(0) < kMinimumWidthWithBox) resizeSection(0, kMinimumWidthWithBox);
    viewport()->update();
}

void CZHeadCtrl::SetSelectAllCheck(int state) {
    if (m_selectAll && m_selectAll->GetCheck() != state) m_selectAll->SetCheck(state);
}

void CZHeadCtrl::EnableSelectAll(bool enable) {
    if (m_selectAll && m_selectAll->isEnabled() != enable) m_selectAll->setEnabled(enable);
}

int CZHeadCtrl::GetSelectAllState() const { return (m_selectAll ? 1 : 0) | (m_settingAll ? 2 : 0); }

int CZHeadCtrl::MinimumWidth(int column) const {
    return column == 0 && m_selectAll ? kMinimumWidthWithBox : kMinimumWidth;
}

LRESULT CZHeadCtrl::WindowProc(UINT msg, WPARAM, LPARAM) {
    if (msg != WM_CHECKBOX_CLICKED) return 0;
    if (!m_list || !m_selectAll) return 1;
    m_settingAll = true;
    // Read once before the loop, because SetCheck makes the list write the box's state back: with
    // three unchecked rows and the box just checked, it drops to 0 after the first row and returns
    // to 1 after the last.
    const BOOL check = m_selectAll->GetCheck() ? TRUE : FALSE;
    for (int row = 0; row < m_list->GetItemCount(); ++row) m_list->SetCheck(row, check);
    m_settingAll = false;
    return 0;
}

QSize CZHeadCtrl::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(22);
    return size;
}

void CZHeadCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), ToQColor(m_background));
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical)) continue;
        const QRect rect(sectionViewportPosition(logical), 0, sectionSize(logical), viewport()->height());
        paintSection(&painter, rect, logical);
    }
}

void CZHeadCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->setPen(ToQColor(m_line));
    painter->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    QRect textRect = rect.adjusted(2, 2, -2, -2);
    if (logicalIndex == 0 && m_selectAll) textRect.setLeft(textRect.left() + kBoxTextShift);
    const QString text = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString().left(255);
    painter->setFont(font());
    painter->setPen(ToQColor(m_text));
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, std::max(textRect.width(), 0)));
    painter->restore();
}

void CZHeadCtrl::resizeEvent(QResizeEvent* event) {
    QHeaderView::resizeEvent(event);
    PlaceSelectAllBox();
}

void CZHeadCtrl::PlaceSelectAllBox() {
    // In a header 22 high the box starts at y = (22 - 16) / 2 = 3.
    if (m_selectAll) m_selectAll->setGeometry(5, (height() - 16) / 2, 16, 16);
}
