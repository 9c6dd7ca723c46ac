/*
 * Pushes a wait cursor on Qt's override stack and pops it once, whether Restore is called early,
 * repeatedly or by the destructor.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

CWaitCursor::~CWaitCursor() { Restore(); }

void CWaitCursor::Restore() {
    if (!m_shown) return;
    m_shown = false;
    QApplication::restoreOverrideCursor();
}

bool IsWaitCursorShown() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}
