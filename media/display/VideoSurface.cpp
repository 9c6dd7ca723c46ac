#include "display/VideoSurface.h"

#include "display/PictureConverter.h"
#include "palette/Palette.h"

#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <unordered_map>

namespace {

// Installed on the widget on the user-interface thread; paints the surface
// in place of the widget's own painting while the surface lives.
// The surface paints every pixel of the widget (picture and black bands), so
// while it serves, Qt is told not to fill the background first: a whole-cell
// fill per picture cost as much as the picture itself.
class SurfacePainter : public QObject {
public:
    SurfacePainter(QWidget* widget, std::weak_ptr<CVideoSurface> surface)
        : QObject(widget), m_surface(std::move(surface)), m_wasOpaque(widget->testAttribute(Qt::WA_OpaquePaintEvent)) {
        widget->installEventFilter(this);
        widget->setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    bool Serves(const std::shared_ptr<CVideoSurface>& surface) const { return m_surface.lock() == surface; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* widget = static_cast<QWidget*>(watched);
        std::shared_ptr<CVideoSurface> surface = m_surface.lock();
        if (!surface) {
            // The widget paints itself again, background included, from its next paint.
            widget->setAttribute(Qt::WA_OpaquePaintEvent, m_wasOpaque);
            widget->update();
            deleteLater();
            return false;
        }
        return surface->Paint(widget, static_cast<QPaintEvent*>(event)->region());
    }

private:
    std::weak_ptr<CVideoSurface> m_surface;
    const bool m_wasOpaque;
};

struct SurfaceTable {
    std::mutex mutex;
    std::unordered_map<HWND, std::weak_ptr<CVideoSurface>> surfaces;
};

SurfaceTable& Table() {
    static SurfaceTable table;
    return table;
}

// User-interface thread: the widget's painter for this surface, made when missing.
void EnsurePainter(QWidget* widget, const std::shared_ptr<CVideoSurface>& surface) {
    // SurfacePainter has no meta-object of its own, so findChildren would match
    // any QObject child: look at the real type instead.
    for (QObject* child : widget->children()) {
        auto* painter = dynamic_cast<SurfacePainter*>(child);
        if (painter && painter->Serves(surface)) return;
    }
    new SurfacePainter(widget, surface);  // owned by the widget
}

}  // namespace

std::shared_ptr<CVideoSurface> CVideoSurface::ForWindow(HWND window) {
    SurfaceTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::shared_ptr<CVideoSurface> surface = table.surfaces[window].lock();
    if (!surface) {
        surface.reset(new CVideoSurface(window));
        table.surfaces[window] = surface;
    }
    return surface;
}

CVideoSurface::~CVideoSurface() {
    {
        SurfaceTable& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.surfaces.find(m_window);
        if (it != table.surfaces.end() && it->second.expired()) table.surfaces.erase(it);
    }
    // The widget paints itself again; its painter leaves at that paint.
    HWND window = m_window;
    PostToUiThreadDuringWaits([window] {
        if (QWidget* widget = WidgetFromHandle(window)) widget->update();
    });
}

void CVideoSurface::Present(QImage& image, const QRect& destination) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_image.swap(image);
        m_destination = destination;
        m_content = Content::Picture;
    }
    ScheduleRepaint();
}

void CVideoSurface::PresentPlanar(CPlanarPicture& picture, const QRect& destination) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(m_planar, picture);
        m_destination = destination;
        m_content = Content::Planar;
    }
    ScheduleRepaint();
}

void CVideoSurface::LetGoOfHeldPlanes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_planar.IsHeld()) return;
    CPlanarPicture own;
    if (own.CopyOf(m_planar))
        std::swap(m_planar, own);
    else
        m_planar = CPlanarPicture();
}

void CVideoSurface::Clear() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_content = Content::Black;
    }
    ScheduleRepaint();
}

void CVideoSurface::Repaint() { ScheduleRepaint(); }

void CVideoSurface::ScheduleRepaint() {
    // One repaint waits at a time: pictures that come faster than the window
    // paints replace each other, and the window shows the newest.
    if (m_repaintPending.exchange(true)) return;
    std::weak_ptr<CVideoSurface> weak = shared_from_this();
    // A repaint only: it runs inside waits too, so video goes on.
    bool queued = PostToUiThreadDuringWaits([weak] {
        std::shared_ptr<CVideoSurface> surface = weak.lock();
        if (!surface) return;
        surface->m_repaintPending = false;
        if (QWidget* widget = WidgetFromHandle(surface->m_window)) {
            EnsurePainter(widget, surface);
            widget->update();
        }
    });
    if (!queued) m_repaintPending = false;
}

bool CVideoSurface::ConvertInPlace(QPainter& painter, const QRegion& region) {
    // Only a raster image drawn on one to one, in a layout of 32-bit pixels
    // B, G, R, A (libyuv writes A = 255: opaque in every one of them).
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (image->devicePixelRatio() != 1.0 || !image->isDetached()) return false;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate) return false;
    if (m_planar.Width() != m_destination.width() || m_planar.Height() != m_destination.height()) return false;
    // Every pixel written must be one this paint may change: the whole
    // picture lies in the region to paint, within the image.
    if (!QRegion(m_destination).subtracted(region).isEmpty()) return false;
    const QRect target = transform.mapRect(m_destination);
    if (!image->rect().contains(target)) return false;
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty() && !QRegion(target).subtracted(clip).isEmpty()) return false;
    const qsizetype stride = image->bytesPerLine();
    uint8_t* origin = image->bits() + target.top() * stride + target.left() * 4;
    return CPictureConverter::ToRgb(m_planar, origin, int(stride));
}

bool CVideoSurface::Paint(QWidget* widget, const QRegion& region) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_content == Content::None) return false;
    QPainter painter(widget);
    const bool noPicture = m_content == Content::Picture ? m_image.isNull() : m_planar.IsNull();
    if (m_content == Content::Black || noPicture) {
        painter.fillRect(widget->rect(), ToQColor(Palette::kPictureBands));
        return true;
    }
    // Black bands around the picture, then the picture.
    QRegion bands = QRegion(widget->rect()).subtracted(QRegion(m_destination));
    for (const QRect& band : bands) painter.fillRect(band, ToQColor(Palette::kPictureBands));
    if (m_content == Content::Planar) {
        if (ConvertInPlace(painter, region)) return true;
        const QSize size(m_planar.Width(), m_planar.Height());
        if (m_image.size() != size || m_image.format() != QImage::Format_RGB32)
            m_image = QImage(size, QImage::Format_RGB32);
        if (m_image.isNull() || !CPictureConverter::ToRgb(m_planar, m_image.bits(), int(m_image.bytesPerLine())))
            return true;
    }
    // A plain copy.
    painter.drawImage(m_destination.topLeft(), m_image);
    return true;
}
