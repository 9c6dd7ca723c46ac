/*
 * Swallows the space bar in both key handlers, so QAbstractButton never sees it, and repaints at
 * once when the mouse enters or leaves, so that a derived paintEvent can follow m_hot.
 */
#include "controls/COwnerDrawButton.h"

#include "controls/ClickNotification.h"

#include <QKeyEvent>

namespace {
// Qt::Key_Select counts as well, because QAbstractButton presses on it just as on space.
bool IsSpaceBar(const QKeyEvent* event) { return event->key() == Qt::Key_Space || event->key() == Qt::Key_Select; }
}  // namespace

COwnerDrawButton::COwnerDrawButton(QWidget* parent, DWORD style) : QAbstractButton(parent), m_style(style) {
    SendClicksToParent(this);
}

void COwnerDrawButton::keyPressEvent(QKeyEvent* event) {
    if (!IsSpaceBar(event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

void COwnerDrawButton::keyReleaseEvent(QKeyEvent* event) {
    if (!IsSpaceBar(event)) {
        QAbstractButton::keyReleaseEvent(event);
    }
}

void COwnerDrawButton::enterEvent(QEnterEvent* event) {
    m_hot = 1;
    repaint();
    QAbstractButton::enterEvent(event);
}

void COwnerDrawButton::leaveEvent(QEvent* event) {
    m_hot = 0;
    repaint();
    QAbstractButton::leaveEvent(event);
}
