#pragma once
// The picture a window shows: the last picture a card presented, already at
// the size it is drawn, and the rectangle it goes to. Any thread presents; the
// window paints it on the user-interface thread (a painter installed on the
// widget), filling the rest of the window black. One surface per window,
// shared by the cards that draw into it.
//
// A picture comes as RGB (a finished image, copied when painted) or as 4:2:0
// planes, converted to RGB when painted: straight into the window's backing
// image when the painter draws on a raster image and the whole picture is to
// be painted, so the RGB picture is written once; into an image of the
// surface's own otherwise.
#include "common/WinTypes.h"
#include "display/PlanarPicture.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <atomic>
#include <memory>
#include <mutex>

class QPainter;
class QWidget;

class CVideoSurface : public std::enable_shared_from_this<CVideoSurface> {
public:
    // The window's surface, made on first use.
    static std::shared_ptr<CVideoSurface> ForWindow(HWND window);
    ~CVideoSurface();

    HWND Window() const { return m_window; }
    // Takes `image` (drawn at `destination`, client coordinates) and gives the
    // previous image back in it, so the caller can convert into it next time.
    void Present(QImage& image, const QRect& destination);
    // The same for a 4:2:0 picture at the destination's size.
    void PresentPlanar(CPlanarPicture& picture, const QRect& destination);
    // Copies a held picture into the surface's own memory, so it is still
    // shown but no longer keeps the planes of whoever presented it.
    void LetGoOfHeldPlanes();
    // Paints the window black until the next picture.
    void Clear();
    // Paints the last picture again.
    void Repaint();

    // User-interface thread: paints `region` (the paint event's) of the
    // widget; false when there is nothing of ours to paint (the widget paints itself).
    bool Paint(QWidget* widget, const QRegion& region);

private:
    explicit CVideoSurface(HWND window) : m_window(window) {}
    void ScheduleRepaint();
    // Converts the planar picture straight into the image the painter draws
    // on; false when that image cannot take it (then nothing is written).
    bool ConvertInPlace(QPainter& painter, const QRegion& region);

    const HWND m_window;
    std::mutex m_mutex;  // guards the image and the state below
    QImage m_image;      // the RGB picture, or the planar one converted when it could not be in place
    CPlanarPicture m_planar;
    QRect m_destination;
    enum class Content { None, Picture, Planar, Black } m_content = Content::None;
    std::atomic<bool> m_repaintPending{false};
};
