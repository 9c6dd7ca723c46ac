/*
 * Filters the whole application's events until the left button is released, and passes every event
 * on.
 */
#include "platform/ui/PointerFollower.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

CPointerFollower::CPointerFollower(QWidget* window, const QPoint& globalPress, const char* name, Follow follow)
    : QObject(window), m_window(window), m_pressAt(globalPress), m_follow(std::move(follow)) {
    setObjectName(name);
    qApp->installEventFilter(this);
}

bool CPointerFollower::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseMove && m_window) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Measured from the press, not the last move: a press at (10, 10) and a pointer at (25,
        // 14) give (15, 4).
        if (mouse->buttons() & Qt::LeftButton) m_follow(*m_window, mouse->globalPosition().toPoint() - m_pressAt);
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        qApp->removeEventFilter(this);
        setObjectName(QString());  // no longer following, though deleted later
        // Deleted later because this object's own filter is still running.
        deleteLater();
    }
    return false;
}
