#pragma once
// What the two tabbed sheets draw besides the dialog frame: the 1-pixel
// frames around the page and the page list, and the page title bar with the
// current page's icon and title.
#include "controls/SkinFramePictures.h"

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

class CSheetSkin : public SkinFramePictures {
public:
    // What the page title bar shows where its picture is missing.
    enum class MissingTitleBar { Flat, Gradient };

    // The caption text with its shadow, its shadow at (x + 1, y + 1).
    void PaintCaption(QPainter& painter, int x, int y, const QString& text) const;
    // A 1-pixel frame line one pixel outside the rectangle.
    static void FrameOutside(QPainter& painter, const QRect& rect);
    // The title bar over the page: picture tiled (or the missing-picture look),
    // the 16 x 16 icon at (4, 3) and the title at (26, 5) with its shadow.
    void PaintTitleBar(QPainter& painter, const QRect& bar, const QImage& icon, const QString& text,
                       MissingTitleBar missing) const;
};
