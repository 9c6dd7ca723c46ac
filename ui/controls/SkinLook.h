#pragma once
// The look the skinned windows share.
#include "common/WinTypes.h"
#include "palette/Palette.h"
#include "platform/ui/UiLook.h"

#include <QImage>
#include <QPainter>
#include <QString>

constexpr const char* kSkinFontFace = "宋体";

// The skin font: "宋体" of the given cell height in pixels.
QFont SkinFont(int pixelHeight);

// The Western faces the parameter pages ask for ("Microsoft Sans Serif",
// "Arial") as installed fonts of the same role: Liberation Sans (Arial's
// metrics), else DejaVu Sans. Chosen here once for every control.
QFont WesternFont(const char* face, int pixelHeight);

// Draws text with its top-left corner at the point, as Windows TextOut does.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text);

// A title with its shadow: first the title shadow one pixel right of and below
// the point, then the title text at the point.
void DrawShadowedTitle(QPainter& painter, int x, int y, const QString& text);

// Tiles a picture from x0 while x < x1 at row y (or from y0 while y < y1 at
// column x), each tile at its own size. A picture of zero size draws nothing.
void TileAcross(QPainter& painter, const QImage& picture, int y, int x0, int x1);
void TileDown(QPainter& painter, const QImage& picture, int x, int y0, int y1);

// The frame every tab's view paints around its panes: a band of `topBand`
// pixels in `edge` along the top, the bar picture tiled along the bottom and
// a line of `bottomLine` pixels in `edge` over the foot of the bar.
void PaintTabViewFrame(QPainter& painter, const QSize& view, const QImage& bottomBar, const QColor& edge, int topBand,
                       int bottomLine);
