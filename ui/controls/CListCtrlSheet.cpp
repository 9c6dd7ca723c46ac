/*
 * Shows a column of equally high rows with optional icons and reports the chosen row to the
 * parent. The text drawn here comes from m_rows, while m_rowChildren holds a child button for each
 * row at the same index, so both must change together as in InsertTab. A click on a child and a
 * press and release on the list itself both end in Choose, which moves the highlight and sends
 * WM_PAGELIST_SELECT. PlaceRows keeps the children in step with m_highlightRow and the list's
 * width.
 */
#include "controls/CListCtrlSheet.h"

#include "controls/CPageListRow.h"
#include "controls/ControlMessages.h"
#include "controls/ControlPlacement.h"
#include "controls/SkinLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <algorithm>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kIconSize = 16;
constexpr int kIconLeft = 2;         // the icon's place in the row
constexpr int kTextFontHeight = 12;  // 9 points
constexpr int kRowFontHeight = 28;   // 21 points: gives the tall rows
}  // namespace

CListCtrlSheet::CListCtrlSheet(QWidget* parent)
    : QWidget(parent),
      m_textFont(SkinFont(kTextFontHeight)),
      m_rowHeight(QFontMetrics(SkinFont(kRowFontHeight)).height()) {
    // paintEvent fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

bool CListCtrlSheet::Create(const QRect& rect, QWidget* parent, int id) {
    if (!parent) {
        return false;
    }
    CreateControl(this, parent, rect, id);
    return true;
}

BOOL CListCtrlSheet::InsertTab(int row, const QString& text) {
    if (row < 0) {
        return FALSE;
    }
    // A row past the end is appended: with 3 rows, row 10 goes in at 3.
    const size_t at = std::min(static_cast<size_t>(row), m_rows.size());
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), text);
    auto* child = new CPageListRow(text, this);  // owned by the list
    QObject::connect(child, &QAbstractButton::clicked, this, [this, child] {
        // Looked up at the click instead of captured, since later insertions can shift the index.
        const auto found = std::find(m_rowChildren.begin(), m_rowChildren.end(), child);
        const int chosen = static_cast<int>(found - m_rowChildren.begin());
        // The clicked signal carries no position, so the middle of the row is reported: at a row
        // height of 36, row 2 gives y = 72 + 18 = 90.
        Choose(chosen, QPoint(width() / 2, chosen * m_rowHeight + m_rowHeight / 2));
    });
    m_rowChildren.insert(m_rowChildren.begin() + static_cast<std::ptrdiff_t>(at), child);
    child->show();
    PlaceRows();
    update();
    return TRUE;
}

BOOL CListCtrlSheet::AddIcon(int, const QImage& icon) {
    if (icon.isNull()) {
        return FALSE;
    }
    // Icons pair with rows by order of adding: the first one is drawn on row 0.
    m_icons.push_back(icon.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    update();
    return TRUE;
}

void CListCtrlSheet::SetSelectColor(COLORREF colour) {
    m_selectColour = colour;
    update();
}

// Moves the highlight without telling the parent, unlike Choose. A row outside the list, such as
// -1, highlights nothing.
void CListCtrlSheet::SetHighlightRow(int row) {
    m_highlightRow = row;
    PlaceRows();
    update();
}

QImage CListCtrlSheet::GetRowIcon(int row) const {
    if (row < 0 || row >= static_cast<int>(m_icons.size())) {
        return QImage();
    }
    return m_icons[static_cast<size_t>(row)].copy();
}

QString CListCtrlSheet::GetItemText(int row) const {
    if (row < 0 || row >= GetItemCount()) {
        return QString();
    }
    return m_rows[static_cast<size_t>(row)];
}

int CListCtrlSheet::HitTest(const QPoint& point) const {
    // Negative y is refused here because integer division would turn -5 / 36 into row 0.
    if (point.y() < 0 || point.x() < 0 || point.x() >= width() || m_rowHeight <= 0) {
        return -1;
    }
    const int row = point.y() / m_rowHeight;
    return row < GetItemCount() ? row : -1;
}

void CListCtrlSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Palette::kPageListFace));
    painter.setFont(m_textFont);
    const int h = m_rowHeight;
    for (int r = 0; r < GetItemCount(); ++r) {
        // Rows are inset 3 pixels on each side; row 0's fill starts 3 pixels lower.
        QRect row(3, r * h, width() - 6, h);
        if (r == 0) {
            row.setTop(row.top() + 3);
        }
        const bool highlighted = r == m_highlightRow;
        painter.fillRect(row, ToQColor(highlighted ? m_selectColour : Palette::kPageListFace));
        painter.setPen(ToQColor(highlighted ? Palette::kSelectionText : Palette::kPageListText));
        // Row 0's shift is taken back, so its text sits as high in its row as in the others: a
        // height of 36 gives (36 - 12) / 2 = 12.
        const int textTop = (r == 0 ? row.top() - 3 : row.top()) + (h - kTextFontHeight) / 2;
        DrawTextAt(painter, row.left() + kIconSize + 8, textTop, m_rows[static_cast<size_t>(r)]);
        if (r < static_cast<int>(m_icons.size())) {
            painter.drawImage(kIconLeft, r * h + (h - kIconSize) / 2, m_icons[static_cast<size_t>(r)]);
        }
        // The separator lies on the row's last two pixel lines, so it must be drawn after the
        // fill.
        DrawSeparator(painter, row);
    }
}

// Two lines under the row, fading from the separator colour to white towards
// the right; the first pixel of each is white.
void CListCtrlSheet::DrawSeparator(QPainter& painter, const QRect& row) const {
    const int left = row.left() - 1;
    const int right = row.left() + row.width();  // inclusive end
    const int length = row.width() + 2;
    const int base[3] = {GetRValue(m_separatorColour), GetGValue(m_separatorColour), GetBValue(m_separatorColour)};
    const int bottom = row.top() + row.height();
    for (int x = left; x <= right; ++x) {
        const int k = x - left;
        QColor colour = ToQColor(Palette::kPageListFace);
        if (k >= 1) {
            int c[3];
            for (int i = 0; i < 3; ++i) {
                // In a list 200 wide, length is 196; a base of 55 then gives 55 at k = 1, 155 at k
                // = 99 and 252 at k = 195.
                c[i] = base[i] + (k - 1) * (255 - base[i]) / length;
            }
            colour = QColor(c[0], c[1], c[2]);
        }
        painter.setPen(colour);
        painter.drawPoint(x, bottom - 2);
        painter.drawPoint(x, bottom - 1);
    }
}

void CListCtrlSheet::mousePressEvent(QMouseEvent* event) {
    m_pressedRow = event->button() == Qt::LeftButton ? HitTest(event->position().toPoint()) : -1;
}

void CListCtrlSheet::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint at = event->position().toPoint();
    const int row = HitTest(at);
    // Taken and cleared together, so one press can choose a row at most once, and a release on
    // another row chooses nothing.
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    if (row < 0 || row != pressed) {
        return;
    }
    Choose(row, at);
}

void CListCtrlSheet::Choose(int row, QPoint at) {
    m_highlightRow = row;
    // The highlight changes before the message goes out, so the parent's handler already sees the
    // new state. Choosing the highlighted row again still sends the message. The info lives on the
    // stack and is valid only during the call.
    PlaceRows();
    update();
    PageListClickInfo info{1, at.x(), at.y(), row, 0};
    SendMessage(WindowHandle(parentWidget()), WM_PAGELIST_SELECT, 0, reinterpret_cast<LPARAM>(&info));
}

void CListCtrlSheet::resizeEvent(QResizeEvent*) { PlaceRows(); }

// Each row's child covers the row as drawn and says whether it is the one chosen.
void CListCtrlSheet::PlaceRows() {
    for (size_t r = 0; r < m_rowChildren.size(); ++r) {
        const int top = static_cast<int>(r) * m_rowHeight;
        // The lower bound keeps the width positive when the list is narrower than its two insets.
        m_rowChildren[r]->setGeometry(3, top, std::max(width() - 6, 1), m_rowHeight);
        m_rowChildren[r]->setChecked(static_cast<int>(r) == m_highlightRow);
    }
}
