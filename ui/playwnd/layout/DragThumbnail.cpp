/*
 * Shows a given picture in an input-transparent tooltip window and keeps it centred on the point
 * passed to MoveTo.
 */
#include "playwnd/layout/DragThumbnail.h"

#include <QPixmap>

#include <algorithm>

QSize CDragThumbnail::SizeFor(const QSize& surface) {
    // Each side is limited on its own, without keeping proportions: a 100 x 300 surface gives 100
    // x 90.
    return QSize(std::min(kWidth, surface.width()), std::min(kHeight, surface.height()));
}

CDragThumbnail::CDragThumbnail(const QImage& picture, const QPoint& global)
    : m_picture(picture), m_label(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput) {
    m_label.setAttribute(Qt::WA_ShowWithoutActivating, true);
    m_label.setPixmap(QPixmap::fromImage(m_picture));
    m_label.resize(m_picture.size());
    MoveTo(global);
    m_label.show();
}

void CDragThumbnail::MoveTo(const QPoint& global) {
    m_label.move(global - QPoint(m_picture.width() / 2, m_picture.height() / 2));
}
