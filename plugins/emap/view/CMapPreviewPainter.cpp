/*
 * Hooks the target widget with an event filter that, on the first paint event, stretches the
 * picture over the whole widget, then unhooks itself.
 */
#include "plugins/emap/view/CMapPreviewPainter.h"

#include <QEvent>
#include <QPainter>

CMapPreviewPainter::CMapPreviewPainter(QWidget* target, QImage picture, QObject* parent)
    : QObject(parent), m_target(target), m_picture(std::move(picture)) {
    if (m_target) m_target->installEventFilter(this);
}

bool CMapPreviewPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_target || event->type() != QEvent::Paint || m_painted) return false;
    m_painted = true;
    {
        QPainter painter(m_target);
        painter.drawImage(m_target->rect(), m_picture);
    }
    m_target->removeEventFilter(this);
    // Deferred deletion, because the object is still running its own filter here.
    deleteLater();
    // The window's own painting follows; it draws nothing until it holds a snapshot.
    return false;
}
