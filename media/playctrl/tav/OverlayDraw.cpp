/*
 * Paints the items first and the overlay after them, so the overlay lies on top where they meet.
 * The order also decides the font: items use the one the painter arrives with, since the overlay's
 * own is set only afterwards.
 */
#include "playctrl/tav/OverlayDraw.h"
#include "palette/Palette.h"
#include "platform/ui/UiLook.h"

#include <QFont>
#include <QPainter>
#include <QString>

// Each step includes its lower bound: a right edge of 720 gives 36 pixels, 719 gives 24, and 352
// falls through to 12.
OverlayFont OverlayFontForWidth(int32_t right) {
    if (right >= 1080) return {60, 900};
    if (right >= 720) return {36, 700};
    if (right >= 500) return {24, 500};
    return {12, 400};
}

namespace {
// Windows weights (100-900) on Qt's scale.
QFont::Weight QtWeight(int weight) { return QFont::Weight(weight); }
}  // namespace

void DrawOverlay(QPainter& painter, const RECT& rect, const OsdSlots& items, const std::string& overlay) {
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(ToQColor(Palette::kOsdItemText));
    for (const OsdItem& item : items) {
        if (!item.Shown()) continue;
        // Keeps the read inside the text buffer even if the length word claims more than 63
        // characters.
        size_t length = std::min(item.TextLength(), kOsdTextBytes - 1);
        QFontMetrics metrics(painter.font());
        // TextOut places the text's top-left corner at (x, y).
        painter.drawText(QPointF(item.x, item.y + metrics.ascent()), NarrowText(item.text, length));
    }
    if (!overlay.empty()) {
        OverlayFont size = OverlayFontForWidth(rect.right);
        QFont font(QStringLiteral("宋体"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(size.height);
        font.setWeight(QtWeight(size.weight));
        painter.setFont(font);
        painter.setPen(ToQColor(Palette::kOverlayText));
        QRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        // The caller's text is ours, so UTF-8; only the device's items are GBK.
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromUtf8(overlay.data(), qsizetype(overlay.size())));
    }
    // Gives the caller back its own pen, font and background mode.
    painter.restore();
}
