#pragma once
// The map layer's overview: the whole picture shrunk into a 244 x 184 window
// with a translucent rectangle marking what the layer shows. Dragging the
// rectangle moves the layer's view, at most once per 50 ms.
#include <QImage>
#include <QWidget>

#include <functional>

#include "common/WinTypes.h"

class IClock;

constexpr int kProjectionWidth = 244;
constexpr int kProjectionHeight = 184;

class CProjectionWnd : public QWidget {
public:
    // Told the picture point (layer device pixels) to show at the layer's top-left.
    using MovedFn = std::function<void(POINT target)>;

    CProjectionWnd(QWidget* parent, IClock& clock, MovedFn moved);

    // The layer's picture (not owned; null for none); cancels a running drag.
    void SetPicture(const QImage* picture);
    // The layer's zoom, client size and the absolute values of its scroll.
    void SetView(bool full, double zoom, SIZE layer, POINT scroll);
    RECT ViewRect() const { return m_viewRect; }
    RECT Inner() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    IClock& m_clock;
    MovedFn m_moved;
    const QImage* m_mapPicture = nullptr;
    QImage m_fillPicture;
    QImage m_framePicture;
    bool m_dragging = false;
    POINT m_drag{0, 0};
    RECT m_viewRect{2, 2, kProjectionWidth - 2, kProjectionHeight - 2};
    double m_zoom = 1.0;
    uint32_t m_lastUpdate = 0;
};
