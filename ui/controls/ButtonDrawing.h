#pragma once
// Drawing shared by the owner-drawn check box and radio button.
#include <QPainter>
#include <QRect>
#include <QString>

// The 13 x 13 box of a check box or radio button inside the item rectangle:
// vertically centred when the item is taller, at its right edge with left text.
QRect ButtonBoxRect(const QRect& item, bool leftText);

// A label drawn embossed, as Windows draws disabled text, at the point.
void DrawDisabledLabel(QPainter& painter, int x, int y, const QString& text);

// A line as Windows draws it: from the first point up to, not including, the last.
void DrawGdiLine(QPainter& painter, const QPoint& from, const QPoint& to);
