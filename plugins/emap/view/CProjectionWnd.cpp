/*
 * Draws the shrunken map with a translucent view rectangle over it, and turns drags of that
 * rectangle into scroll targets for the layer. The view rectangle is the shared state: SetView
 * derives it from the layer's zoom, size and scroll, while a drag shifts it directly and reports
 * the matching picture point through the callback. Painting only reads it. SetPicture comes before
 * SetView, since the rectangle is computed from the size of the picture held at that moment.
 */
#include "plugins/emap/view/CProjectionWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/SkinImage.h"
#include "palette/EMapPalette.h"
#include "platform/Clock.h"
#include "plugins/emap/models/MapViewMath.h"

namespace {

QColor OverviewColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Tints every pixel (B, G, R, A) of a 32-bit picture: each colour byte times
// A over its divisor, kept to its low 8 bits.
void Tint(QImage& picture, int blueDivisor, int greenDivisor, int redDivisor) {
    if (picture.isNull()) return;
    // The 32-bit format gives one QRgb per pixel, which the cast of the scan line below relies on.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int a = qAlpha(line[x]);
            // The mask wraps instead of clamping: a byte of 200 with alpha 128 and divisor 60
            // gives 426, stored as 170.
            line[x] = qRgba((qRed(line[x]) * a / redDivisor) & 0xFF, (qGreen(line[x]) * a / greenDivisor) & 0xFF,
                            (qBlue(line[x]) * a / blueDivisor) & 0xFF, a);
        }
    }
}

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

CProjectionWnd::CProjectionWnd(QWidget* parent, IClock& clock, MovedFn moved)
    : QWidget(parent), m_clock(clock), m_moved(std::move(moved)), m_lastUpdate(clock.TickMs()) {
    setFixedSize(kProjectionWidth, kProjectionHeight);
    setAccessibleName(QStringLiteral("overview"));
    m_viewRect = Inner();
    if (LoadSkinImage("realtime\\cu_alpha_wnd.png", m_fillPicture) && m_fillPicture.width() > 0)
        Tint(m_fillPicture, 255, 255, 128);
    if (LoadSkinImage("realtime\\cu_alpha_wnd.png", m_framePicture) && m_framePicture.width() > 0)
        Tint(m_framePicture, 60, 60, 60);
}

RECT CProjectionWnd::Inner() const { return {2, 2, width() - 2, height() - 2}; }

// Only the pointer is kept, so the picture must stay alive until it is replaced here. No repaint
// is asked for; a SetView with full set does that.
void CProjectionWnd::SetPicture(const QImage* picture) {
    m_dragging = false;
    m_mapPicture = picture;
}

void CProjectionWnd::SetView(bool full, double zoom, SIZE layer, POINT scroll) {
    const RECT old = m_viewRect;
    m_zoom = zoom;
    const SIZE picture =
        m_mapPicture && !m_mapPicture->isNull() ? SIZE{m_mapPicture->width(), m_mapPicture->height()} : SIZE{0, 0};
    m_viewRect = MapViewMath::ProjectionViewRect(Inner(), layer, picture, zoom, scroll);
    if (full) {
        update();
        return;
    }
    if (old.left == m_viewRect.left && old.top == m_viewRect.top && old.right == m_viewRect.right &&
        old.bottom == m_viewRect.bottom)
        return;
    // The old place must be repainted to remove the rectangle there, the new one to draw it.
    update(ToQRect(old));
    update(ToQRect(m_viewRect));
}

void CProjectionWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), OverviewColour(EMapPalette::kOverviewFace));
    painter.setPen(QPen(OverviewColour(EMapPalette::kOverviewBorder), 2));
    painter.drawRect(QRectF(1, 1, width() - 2, height() - 2));
    const RECT inner = Inner();
    if (m_mapPicture && !m_mapPicture->isNull()) painter.drawImage(ToQRect(inner), *m_mapPicture);
    const RECT& v = m_viewRect;
    const int w = v.right - v.left;
    const int h = v.bottom - v.top;
    painter.setOpacity(0.5);  // constant alpha 128 over the pictures' own alpha
    if (!m_framePicture.isNull()) {
        const QImage& f = m_framePicture;
        // The frame is four strips 3 pixels thick. The side strips leave out the corners, which
        // the top and bottom strips already cover, so no translucent pixel is blended twice. A 60
        // x 45 view rectangle gets sides 39 high and a fill of 54 x 39.
        painter.drawImage(QRect(v.left, v.top, w, 3), f, QRect(0, 0, f.width() - 6, 3));
        painter.drawImage(QRect(v.left, v.top + 3, 3, h - 6), f, QRect(0, 0, 3, f.height()));
        painter.drawImage(QRect(v.right - 3, v.top + 3, 3, h - 6), f, QRect(0, 0, 3, f.height()));
        painter.drawImage(QRect(v.left, v.bottom - 3, w, 3), f, QRect(0, 0, f.width() - 6, 3));
    }
    if (!m_fillPicture.isNull())
        painter.drawImage(QRect(v.left + 3, v.top + 3, w - 6, h - 6), m_fillPicture,
                          QRect(0, 0, m_fillPicture.width() - 6, m_fillPicture.height()));
}

void CProjectionWnd::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const QPoint p = event->position().toPoint();
    const RECT inner = Inner();
    const bool whole = m_viewRect.left == inner.left && m_viewRect.top == inner.top &&
                       m_viewRect.right == inner.right && m_viewRect.bottom == inner.bottom;
    // When the rectangle fills the inner area the layer shows the whole picture and there is
    // nowhere to drag to.
    if (event->button() != Qt::LeftButton || whole || !ToQRect(m_viewRect).contains(p)) return;
    m_dragging = true;
    m_drag = {p.x(), p.y()};
}

void CProjectionWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const RECT inner = Inner();
    // A pointer outside the inner area pauses the drag without ending it.
    if (!m_dragging || !ToQRect(inner).contains(p)) return;
    RECT candidate = m_viewRect;
    const int dx = p.x() - m_drag.x;
    const int dy = p.y() - m_drag.y;
    candidate = {candidate.left + dx, candidate.top + dy, candidate.right + dx, candidate.bottom + dy};
    candidate = MapViewMath::PushInside(candidate, inner);
    const bool same = candidate.left == m_viewRect.left && candidate.top == m_viewRect.top;
    const uint32_t now = m_clock.TickMs();
    if (same || TickDiff(now, m_lastUpdate) <= 49) return;  // later moves cover the ones skipped
    // The drag origin moves only with an accepted step. After a press at x 100, a skipped move to
    // 104 and an accepted one to 110, the shift is the full 10.
    m_drag = {p.x(), p.y()};
    update(ToQRect(m_viewRect));
    m_viewRect = candidate;
    update(ToQRect(m_viewRect));
    if (m_mapPicture && m_moved)
        m_moved(
            MapViewMath::ProjectionTarget(m_viewRect, inner, {m_mapPicture->width(), m_mapPicture->height()}, m_zoom));
    m_lastUpdate = now;
}

void CProjectionWnd::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }
