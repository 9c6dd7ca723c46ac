#pragma once
// Small helpers of the wall's windows: palette colours as Qt colours, and a
// widget placed on a rectangle of the layout arithmetic.
#include <QColor>
#include <QWidget>

#include "common/WinTypes.h"

inline QColor WallColour(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

inline void PlaceWidget(QWidget* widget, const RECT& r) {
    widget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
