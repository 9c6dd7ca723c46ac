/*
 * Supplies the fonts and the drawing steps common to the skinned windows. The tiling functions are
 * the base for the frames, which are painted in layers, so later calls cover earlier ones.
 */
#include "controls/SkinLook.h"

#include <mutex>

QFont SkinFont(int pixelHeight) { return MakeFont(kSkinFontFace, pixelHeight); }

QFont WesternFont(const char* face, int pixelHeight) {
    // Font substitutions hold for the whole application, so they are entered once, before the
    // first of these fonts is made.
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList sans = {"Liberation Sans", "DejaVu Sans"};
        for (const char* windowsFace : {"Microsoft Sans Serif", "Arial"})
            QFont::insertSubstitutions(QString::fromUtf8(windowsFace), sans);
    });
    QFont font = MakeFont(face, pixelHeight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The large rectangle only gives the text room; aligned left and top, it does not move with the
// rectangle's size. Line breaks do not start a new line.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(QRect(x, y, 10000, 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// The shadow goes first so that the title covers it. The painter keeps the title colour as its pen
// afterwards.
void DrawShadowedTitle(QPainter& painter, int x, int y, const QString& text) {
    painter.setPen(ToQColor(Palette::kTitleShadow));
    DrawTextAt(painter, x + 1, y + 1, text);
    painter.setPen(ToQColor(Palette::kTitleText));
    DrawTextAt(painter, x, y, text);
}

void TileAcross(QPainter& painter, const QImage& picture, int y, int x0, int x1) {
    // A width of 0 would keep the loop below from ever advancing.
    if (picture.width() <= 0 || picture.height() <= 0) {
        return;
    }
    // The last tile is not cut: a picture 25 wide tiled from 0 to 60 is drawn at 0, 25 and 50 and
    // reaches 75.
    for (int x = x0; x < x1; x += picture.width()) {
        painter.drawImage(x, y, picture);
    }
}

void TileDown(QPainter& painter, const QImage& picture, int x, int y0, int y1) {
    if (picture.width() <= 0 || picture.height() <= 0) {
        return;
    }
    for (int y = y0; y < y1; y += picture.height()) {
        painter.drawImage(x, y, picture);
    }
}

void PaintTabViewFrame(QPainter& painter, const QSize& view, const QImage& bottomBar, const QColor& edge, int topBand,
                       int bottomLine) {
    const int w = view.width(), h = view.height();
    if (topBand > 0) painter.fillRect(0, 0, w, topBand, edge);
    TileAcross(painter, bottomBar, h - bottomBar.height(), 0, w);
    // Painted after the bar, which would otherwise cover the line.
    if (bottomLine > 0) painter.fillRect(0, h - bottomLine, w, bottomLine, edge);
}
