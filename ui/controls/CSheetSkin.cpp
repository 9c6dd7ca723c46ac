/*
 * Draws the caption, the outside frame and the page title bar. The first two save and restore the
 * caller's painter around their changes; the title bar is built in an image of its own and reaches
 * the caller's painter as one copy.
 */
#include "controls/CSheetSkin.h"

#include "controls/SkinLook.h"

#include <QPainter>

void CSheetSkin::PaintCaption(QPainter& painter, int x, int y, const QString& text) const {
    painter.save();
    painter.setFont(SkinFont(12));
    DrawShadowedTitle(painter, x, y, text);
    painter.restore();
}

void CSheetSkin::FrameOutside(QPainter& painter, const QRect& rect) {
    painter.save();
    painter.setPen(ToQColor(Palette::kFrameLine));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a 1-pixel pen reaches one pixel past the width and height, so this puts all
    // four sides outside: for 20 x 20 at (10, 10) the lines lie at 9 and 30.
    painter.drawRect(rect.adjusted(-1, -1, 0, 0));
    painter.restore();
}

void CSheetSkin::PaintTitleBar(QPainter& painter, const QRect& bar, const QImage& icon, const QString& text,
                               MissingTitleBar missing) const {
    if (bar.width() <= 0 || bar.height() <= 0) return;
    // Composed off-screen and copied at once.
    QImage composed(bar.size(), QImage::Format_RGB32);
    {
        QPainter p(&composed);
        if (!pageTitle.isNull()) {
            composed.fill(ToQColor(Palette::kPageTitle));
            TileAcross(p, pageTitle, 0, 0, bar.width());
        } else if (missing == MissingTitleBar::Flat) {
            composed.fill(ToQColor(Palette::kPageTitle));
        } else {
            // From the page title colour on the left to white on the right.
            const int start[3] = {GetRValue(Palette::kPageTitle), GetGValue(Palette::kPageTitle),
                                  GetBValue(Palette::kPageTitle)};
            for (int x = 0; x < bar.width(); ++x) {
                int c[3];
                // A channel that starts at 55 in a bar 200 wide is 155 at x = 100 and 254 in the
                // last column.
                for (int i = 0; i < 3; ++i) c[i] = start[i] + (255 - start[i]) * x / bar.width();
                p.fillRect(QRect(x, 0, 1, bar.height()), QColor(c[0], c[1], c[2]));
            }
        }
        if (!icon.isNull()) p.drawImage(QRect(4, 3, 16, 16), icon);
        p.setFont(SkinFont(13));
        DrawShadowedTitle(p, 25, 4, text);
    }
    painter.drawImage(bar.topLeft(), composed);
}
