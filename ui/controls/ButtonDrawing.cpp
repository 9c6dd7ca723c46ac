/*
 * Computes the box position and draws labels and lines pixel by pixel for the owner-drawn buttons,
 * keeping no state but the pen it leaves set on the painter.
 */
#include "controls/ButtonDrawing.h"

#include "controls/SkinLook.h"

#include <QPalette>

#include <cstdlib>

QRect ButtonBoxRect(const QRect& item, bool leftText) {
    constexpr int kBox = 13;
    // An item 21 high puts the box (21 - 13) / 2 = 4 pixels down; a lower item shrinks the box
    // instead.
    const int top = item.height() > kBox ? item.top() + (item.height() - kBox) / 2 : item.top();
    const int height = item.height() > kBox ? kBox : item.height();
    const int left = leftText ? item.left() + item.width() - kBox : item.left();
    return QRect(left, top, kBox, height);
}

void DrawDisabledLabel(QPainter& painter, int x, int y, const QString& text) {
    const QPalette palette;
    painter.setPen(palette.color(QPalette::Light));
    // The light copy goes first, so the darker text covers it where they overlap.
    DrawTextAt(painter, x + 1, y + 1, text);
    painter.setPen(palette.color(QPalette::Disabled, QPalette::WindowText));
    DrawTextAt(painter, x, y, text);
}

void DrawGdiLine(QPainter& painter, const QPoint& from, const QPoint& to) {
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    // Bresenham's integer line; equal end points draw nothing.
    int error = dx + dy;
    while (x != to.x() || y != to.y()) {
        painter.drawPoint(x, y);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}
