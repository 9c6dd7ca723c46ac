#pragma once
// The picture a window shows: the last image a card presented, already at the
// size it is drawn, and the rectangle it goes to. Any thread presents; the
// window paints it on the user-interface thread (a painter installed on the
// widget), filling the rest of the window black. One surface per window,
// shared by the cards that draw into it.
#include "common/WinTypes.h"

#include <QImage>
#include <QRect>

#include <atomic>
#include <memory>
#include <mutex>

class CVideoSurface : public std::enable_shared_from_this<CVideoSurface> {
public:
    // The window's surface, made on first use.
    static std::shared_ptr<CVideoSurface> ForWindow(HWND window);
    ~CVideoSurface();

    HWND Window() const { return m_window; }
    // Takes `image` (drawn at `destination`, client coordinates) and gives the
    // previous image back in it, so the caller can convert into it next time.
    void Present(QImage& image, const QRect& destination);
    // Paints the window black until the next picture.
    void Clear();
    // Paints the last picture again.
    void Repaint();

    // User-interface thread: paints into the widget; false when there is
    // nothing of ours to paint (the widget paints itself).
    bool Paint(QWidget* widget);

private:
    explicit CVideoSurface(HWND window) : m_window(window) {}
    void ScheduleRepaint();

    const HWND m_window;
    std::mutex m_mutex;  // guards the image and the state below
    QImage m_image;
    QRect m_destination;
    enum class Content { None, Picture, Black } m_content = Content::None;
    std::atomic<bool> m_repaintPending{false};
};
