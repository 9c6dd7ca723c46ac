/*
 * Keeps a check state of its own and paints the box, label and mark itself. A left press stores
 * the state in m_stateAtPress, a left release over the control toggles m_check, and ShowsMark
 * decides from these and isDown() whether the mark is painted. The base class gets the release
 * last, after WM_CHECKBOX_CLICKED, so the parent already finds the new state in either notice.
 */
#include "controls/CZCheckBox.h"

#include "controls/ButtonDrawing.h"
#include "controls/ControlMessages.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

CZCheckBox::CZCheckBox(QWidget* parent)
    : COwnerDrawButton(parent, BS_AUTOCHECKBOX),
      m_boxColour(ToColorRef(QPalette().color(QPalette::Active, QPalette::Highlight))) {}

void CZCheckBox::SetCheck(int state) {
    m_check = state;
    repaint();
}

void CZCheckBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = 1;
        m_stateAtPress = m_check;
        repaint();
    }
    QAbstractButton::mousePressEvent(event);
}

void CZCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    if (rect().contains(event->position().toPoint())) {
        // Any state other than 1 becomes 1, so a 2 given to SetCheck turns into 1 on the next
        // click.
        m_check = m_check == 1 ? 0 : 1;
        // isDown() is still true during the repaint below, and ShowsMark then reads
        // m_stateAtPress; without this copy the old mark would be drawn.
        m_stateAtPress = m_check;
        m_pressed = 0;
        // The highlight goes out although the mouse is still over the control; the next enterEvent
        // lights it again.
        m_hot = 0;
        repaint();
    }
    // Every left-button release is reported, also one outside the box.
    NMHDR info{WindowHandle(this), static_cast<uintptr_t>(GetDlgCtrlID(this)), WM_CHECKBOX_CLICKED};
    SendMessage(WindowHandle(parentWidget()), WM_CHECKBOX_CLICKED, 0, reinterpret_cast<LPARAM>(&info));
    QAbstractButton::mouseReleaseEvent(event);
}

bool CZCheckBox::ShowsMark() const {
    if (isDown()) {
        return m_stateAtPress == 1;
    }
    // m_pressed covers a press dragged off the control, when isDown() turns false: the mark keeps
    // the state it had at the press.
    return (m_check == 1 && !m_pressed) || (m_stateAtPress == 1 && m_pressed);
}

void CZCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect item = rect();
    const bool leftText = (m_style & BS_LEFTTEXT) != 0;
    const QRect box = ButtonBoxRect(item, leftText);

    painter.setPen(ToQColor(m_boxColour));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const QRect interior = box.adjusted(1, 1, -1, -1);
    if (m_hot) {
        DrawHoverLook(painter, interior);
    } else {
        painter.fillRect(interior, palette().color(QPalette::Light));
    }
    const QRect markArea = interior.adjusted(1, 1, -1, -1);

    const QString label = text();
    painter.setFont(font());
    if (!isEnabled()) {
        if (!label.isEmpty()) {
            DrawDisabledLabel(painter, leftText ? box.left() : box.left() + 14, leftText ? box.top() + 1 : box.top(),
                              label);
        }
    } else {
        QRect textRect = item;
        int align = Qt::AlignVCenter | Qt::TextSingleLine;
        if (!leftText) {
            // For a box 13 wide this is box.left() + 14, where the disabled label starts too.
            textRect.setLeft(box.left() + box.width() + 1);
        }
        if (m_style & BS_RIGHT) {
            textRect.setRight(box.left() - 4 - 1);
            align |= Qt::AlignRight;
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textRect, align, label);
    }

    if (ShowsMark()) {
        painter.setPen(ToQColor(m_markColour));
        const int left = markArea.left();
        const int top = markArea.top();
        const int right = markArea.left() + markArea.width();
        const int bottom = markArea.top() + markArea.height();
        // A 13-pixel box leaves a mark area of 9 x 9, so k is 9 / 2 - 2 = 2. The first stroke then
        // runs from (left + 1, top + 5) to (left + 3, top + 7) and up to (left + 8, top + 2); the
        // two repeats, each one pixel higher, thicken it.
        const int k = (bottom - top) / 2 - 2;
        for (int n = 0; n < 3; ++n) {
            DrawGdiLine(painter, QPoint(left + 1, top + 3 + k - n), QPoint(left + 3, bottom - 2 - n));
            DrawGdiLine(painter, QPoint(left + 3, bottom - 2 - n), QPoint(right - 1, top + 2 - n));
        }
    }
}

void CZCheckBox::DrawHoverLook(QPainter& painter, const QRect& interior) const {
    const int l = interior.left();
    const int t = interior.top();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(255, 203, 121));
    painter.drawRect(interior.adjusted(0, 0, -1, -1));
    painter.setPen(QColor(255, 204, 122));
    painter.drawRect(interior.adjusted(1, 1, -2, -2));
    auto pixel = [&painter](int x, int y, const QColor& colour) {
        painter.setPen(colour);
        painter.drawPoint(x, y);
    };
    // From here on pixels are laid over the two frames, so they have to come after them. In an
    // interior of 11 x 11 the frames take the outer two rings, and the 7 x 7 middle is not filled.
    pixel(l, t, QColor(254, 255, 255));
    pixel(l, t + 1, QColor(254, 255, 255));
    for (int y = t + 2; y <= t + 9; ++y) {
        pixel(l, y, QColor(255, 243, 217));
    }
    for (int x = l + 1; x <= l + 7; ++x) {
        pixel(x, t, QColor(255, 243, 217));
        pixel(x, t + 1, QColor(254, 220, 139));
    }
    pixel(l + 1, t + 2, palette().color(QPalette::Light));
    for (int y = t + 3; y <= t + 6; ++y) {
        pixel(l + 1, y, QColor(255, 220, 185));
    }
}
