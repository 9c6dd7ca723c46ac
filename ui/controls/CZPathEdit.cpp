/*
 * The full path lives in m_path, and the edit's text is only a view of it, rebuilt by ShowPath
 * when the path, focus, width, font or style changes. That text may be shortened, so Path() gives
 * the real folder.
 */
#include "controls/CZPathEdit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionFrame>

CZPathEdit::CZPathEdit(QWidget* parent) : CZEdit(parent) { setReadOnly(true); }

void CZPathEdit::SetPath(const QString& path) {
    m_path = path;
    setToolTip(path);
    setAccessibleDescription(path);
    ShowPath(hasFocus());
}

int CZPathEdit::TextWidth() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // The edit keeps 2 pixels on each side of its text.
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() - margins.left() -
           margins.right() - 4;
}

void CZPathEdit::ShowPath(bool whole) {
    setText(whole ? m_path : fontMetrics().elidedText(m_path, Qt::ElideMiddle, TextWidth()));
    // setText leaves the cursor at the end, which would scroll a long path away from its start.
    setCursorPosition(0);
}

void CZPathEdit::focusInEvent(QFocusEvent* event) {
    // Expanded before the base handler runs, because a later setText would drop any selection made
    // on focus.
    ShowPath(true);
    CZEdit::focusInEvent(event);
}

void CZPathEdit::focusOutEvent(QFocusEvent* event) {
    CZEdit::focusOutEvent(event);
    ShowPath(false);
}

void CZPathEdit::resizeEvent(QResizeEvent* event) {
    CZEdit::resizeEvent(event);
    ShowPath(hasFocus());
}

void CZPathEdit::changeEvent(QEvent* event) {
    CZEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) ShowPath(hasFocus());
}
