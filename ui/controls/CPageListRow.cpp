/*
 * Sets up a named, checkable child that takes neither keyboard focus nor mouse events.
 */
#include "controls/CPageListRow.h"

CPageListRow::CPageListRow(const QString& text, QWidget* list) : QAbstractButton(list) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}
