#pragma once
// The nine skin pictures of the dialogs and sheets, loaded on construction.
// A picture that is missing is empty and counts with size 0.
#include <QImage>
#include <QMargins>
#include <QString>

class QFont;
class QPainter;

struct SkinFramePictures {
    SkinFramePictures();

    QImage title;         // tiled left to right
    QImage borderLeft;    // tiled downwards
    QImage borderRight;   // tiled downwards
    QImage borderBottom;  // tiled left to right
    QImage pageTitle;     // kept for pages and sheets
    QImage close;
    QImage closeHot;
    QImage button;
    QImage buttonSelected;

    // The frame's share of each side: border widths, title and bottom heights.
    QMargins FrameMargins() const;
    // Title, borders and close picture over a window of width w and height h.
    void PaintFrame(QPainter& painter, int w, int h, const QPoint& closeAt, bool closeHot) const;
};
