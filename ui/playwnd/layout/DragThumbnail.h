#pragma once
// The picture of the dragged cell's video that follows the cursor: a small
// frameless window, its centre on the cursor, that takes no input.
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QSize>

class CDragThumbnail {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;

    // The thumbnail's size for a surface: 160 x 90, each side no larger than the surface's.
    static QSize SizeFor(const QSize& surface);

    CDragThumbnail(const QImage& picture, const QPoint& global);
    void MoveTo(const QPoint& global);
    const QImage& Picture() const { return m_picture; }

private:
    QImage m_picture;
    QLabel m_label;
};
