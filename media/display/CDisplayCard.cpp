/*
 * Takes pictures as 4:2:0 planes or 32-bit RGB and shows the chosen part in a window, fitted to
 * its client area. A fill takes the lock, brings the picture and destination rectangles up to
 * date, serves a waiting capture, and then scales and presents. Planes without an overlay callback
 * go to the surface as planes; RGB pictures and planes with a callback pass through the shared RGB
 * image. Fills need a successful Create and a surface from SetWnd, and return -2 before that.
 * Zoom, rate mode and capture requests are just stored, and take effect at a later fill.
 */
#include "display/CDisplayCard.h"

#include "common/CWinMutexLock.h"
#include "common/LogWrite.h"
#include "display/BmpCapture.h"
#include "display/RateMode.h"
#include "display/WindowWatch.h"
#include "platform/ui/WindowHandle.h"

#include <QPainter>

#include <algorithm>

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Right and bottom lie just outside the rectangle, so the plain difference is the size.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

int32_t CDisplayCard::SetParam(int32_t surfaceMode) {
    m_surfaceMode = surfaceMode;
    return 0;
}

// Starts from a destroyed card, so a refused size also leaves the previous window and callback
// gone. With a null window the card counts as created, but fills return -2 until SetWnd supplies a
// surface.
int32_t CDisplayCard::Create(const void* /*device*/, int32_t width, int32_t height, HWND window) {
    Destroy();
    if (width < 1 || height < 1) {
        LogWrite("display card input param error[%d, %d]", width, height);
        return -1;
    }
    m_picture = RECT{0, 0, width, height};
    // Stands in for the client area until a fill learns the real one, so a destination can be
    // worked out now.
    m_windowRect = m_picture;
    UpdateDestination();
    m_window = window;
    m_created = true;
    if (window != nullptr) SetWnd(window);
    return 0;
}

void CDisplayCard::Destroy() {
    // Planes this card let the window hold belong to its channel, which may go now.
    if (m_surface) m_surface->LetGoOfHeldPlanes();
    // The surface is shared and may outlive this pointer, so the held planes had to be let go
    // before it is dropped.
    m_surface.reset();
    m_scaler.reset();
    m_back = QImage();
    m_planar = CPlanarPicture();
    m_window = nullptr;
    // The callback goes too and must be set again after Create. Zoom, rate mode and a waiting
    // capture survive.
    m_callback = nullptr;
    m_callbackUser = nullptr;
    m_presented = false;
    m_created = false;
}

// A handle that is not a window changes nothing: the earlier window and surface stay in use.
int32_t CDisplayCard::SetWnd(HWND window) {
    if (!IsWindow(window)) {
        LogWrite("display card set clipping wnd input param error");
        return -2;
    }
    m_window = window;
    m_surface = CVideoSurface::ForWindow(window);
    return 0;
}

// The destination depends on the window rectangle, the rate mode and the picture size. Call this
// after changing one of them, or pictures are drawn at the old place and size.
void CDisplayCard::UpdateDestination() {
    m_destination = FitRateMode(m_windowRect, m_rateMode, Width(m_picture), Height(m_picture));
}

// Settles the picture size first and the window size second, recomputing the destination only when
// one of them changed. The caller must hold m_mutex, since the fill goes on to use both
// rectangles.
CDisplayCard::Prepared CDisplayCard::PrepareFill(const RECT* destination, const RECT* source) {
    if (!m_created || !m_surface) return Prepared::Nowhere;
    // A null source means the picture size of the previous fill, or of Create, still holds.
    if (source != nullptr && !SameRect(*source, m_picture)) {
        if (Width(*source) < 1 || Height(*source) < 1) return Prepared::Nowhere;
        m_picture = *source;
        UpdateDestination();
    }
    // The window's own size wins over the caller's destination, which counts only when the window
    // does not exist.
    WindowState window = ReadWindowState(m_window);
    RECT client = m_windowRect;
    if (window.exists) {
        // Until the window has been seen, the size given at creation stands.
        if (window.known) client = RECT{0, 0, window.width, window.height};
    } else if (destination != nullptr) {
        client = *destination;
    }
    if (!SameRect(client, m_windowRect)) {
        m_windowRect = client;
        UpdateDestination();
    }
    // A client area of zero size, for example, may leave nothing to draw on; scaling to an empty
    // image must not be tried.
    if (Width(m_destination) <= 0 || Height(m_destination) <= 0) return Prepared::Nowhere;
    // A window whose state is not known yet counts as Ready, so its first pictures are not dropped
    // as hidden.
    return window.exists && window.known && !window.visible ? Prepared::Hidden : Prepared::Ready;
}

// Clips the zoom rectangle at each fill, because the picture size may have changed since the zoom
// was set.
RECT CDisplayCard::ShownPart() const {
    if (!m_zoom) return m_picture;
    RECT part{std::max(m_zoomRect.left, 0), std::max(m_zoomRect.top, 0), std::min(m_zoomRect.right, m_picture.right),
              std::min(m_zoomRect.bottom, m_picture.bottom)};
    // Chroma rows and columns serve two pixels: start on an even pixel.
    part.left &= ~1;
    // Only the start is rounded, so the part can grow by a pixel: 101 to 301 becomes 100 to 301.
    part.top &= ~1;
    // A zoom outside the picture ends up here too: 400 to 500 in a picture 352 wide clips to 400
    // to 352, a negative width, and the whole picture is shown.
    if (Width(part) < 2 || Height(part) < 2) return m_picture;
    return part;
}

// Scales the shown part to the destination size in m_back, reallocating the image only when that
// size changes. The scaler is released into sws_getCachedContext because that call reuses or frees
// the old context itself; keeping ownership here would free it twice.
bool CDisplayCard::Convert(const uint8_t* const planes[4], const int strides[4], int format, const RECT& part) {
    const int outWidth = Width(m_destination), outHeight = Height(m_destination);
    if (m_back.width() != outWidth || m_back.height() != outHeight || m_back.format() != QImage::Format_RGB32)
        m_back = QImage(outWidth, outHeight, QImage::Format_RGB32);
    if (m_back.isNull()) return false;
    // Bilinear: pictures are shown, not stored; one scaler serves while no size changes.
    // (RGB pictures only: 4:2:0 pictures go through m_converter.)
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), Width(part), Height(part),
                                        static_cast<AVPixelFormat>(format), outWidth, outHeight, AV_PIX_FMT_BGRA,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler) return false;
    // bits() gives m_back its own pixels first if another QImage shares them, so an image already
    // handed on is not written over.
    uint8_t* out[4] = {m_back.bits(), nullptr, nullptr, nullptr};
    int outStrides[4] = {static_cast<int>(m_back.bytesPerLine()), 0, 0, 0};
    // sws_scale returns the number of rows written; zero or a negative value means failure.
    return sws_scale(m_scaler.get(), planes, strides, 0, Height(part), out, outStrides) > 0;
}

// Lets the callback draw in picture coordinates whatever the zoom and window size. With columns
// 100 to 300 shown on an image 400 wide the scale is 2, and picture column 150 lands on (150 -
// 100) * 2 = 100. It runs under the fill's lock, so a slow callback holds up other threads' locked
// calls.
void CDisplayCard::DrawOverlay(const RECT& part) {
    if (m_callback == nullptr) return;
    QPainter painter(&m_back);
    // Picture coordinates onto the image: the shown part fills it.
    painter.scale(double(m_back.width()) / Width(part), double(m_back.height()) / Height(part));
    painter.translate(-part.left, -part.top);
    // The callback gets a copy, so it cannot change the card's own rectangle.
    RECT picture = m_picture;
    m_callback(&painter, &picture, m_callbackUser);
}

QRect CDisplayCard::DestinationRect() const {
    return QRect(m_destination.left, m_destination.top, Width(m_destination), Height(m_destination));
}

// Expects m_surface to be set, which the fills check before they get here. Setting m_presented is
// what lets Refresh repaint.
int32_t CDisplayCard::PresentBack() {
    m_surface->Present(m_back, DestinationRect());
    m_presented = true;
    return 0;
}

int32_t CDisplayCard::FillYUV(const uint8_t* y, const uint8_t* u, const uint8_t* v, const RECT* destination,
                              const RECT* source) {
    // Planes of the picture's own size, no padding.
    const RECT& size = source != nullptr ? *source : m_picture;
    const uint8_t* planes[3] = {y, u, v};
    // Chroma widths round up, so a picture 5 wide has chroma rows of 3.
    const int strides[3] = {Width(size), (Width(size) + 1) / 2, (Width(size) + 1) / 2};
    return FillPlanes(planes, strides, Width(size), Height(size), destination, source);
}

// Without a block there is nothing to take over: the planes are held through the keeper or scaled
// into the card's own.
int32_t CDisplayCard::FillPlanes(const uint8_t* const planes[3], const int strides[3], int planeWidth, int planeHeight,
                                 const RECT* destination, const RECT* source,
                                 const std::shared_ptr<const void>& keeper) {
    return Fill420(planes, strides, planeWidth, planeHeight, destination, source, nullptr, keeper);
}

// The block holds Y, U and V one after another without padding. At 6x4 that is 24 bytes of Y and 3
// * 2 = 6 each of U and V, so at least 36 bytes. After the call its contents may have been
// exchanged.
int32_t CDisplayCard::FillBlock(std::vector<uint8_t>& block, int planeWidth, int planeHeight, const RECT* destination,
                                const RECT* source) {
    const int chromaWidth = (planeWidth + 1) / 2;
    // Negative sizes become zero before the conversion to size_t, where they would turn into huge
    // numbers.
    const size_t luma = size_t(std::max(planeWidth, 0)) * std::max(planeHeight, 0);
    const size_t chroma = size_t(std::max(chromaWidth, 0)) * ((std::max(planeHeight, 0) + 1) / 2);
    if (block.size() < luma + 2 * chroma) return -1;
    const uint8_t* planes[3] = {block.data(), block.data() + luma, block.data() + luma + chroma};
    const int strides[3] = {planeWidth, chromaWidth, chromaWidth};
    return Fill420(planes, strides, planeWidth, planeHeight, destination, source, &block, nullptr);
}

// Shared path of the three 4:2:0 fills. Returns -2 without a created card and surface, -1 when
// there is no room or the sizes do not fit, and -200 when scaling or converting fails.
int32_t CDisplayCard::Fill420(const uint8_t* const planes[3], const int strides[3], int planeWidth, int planeHeight,
                              const RECT* destination, const RECT* source, std::vector<uint8_t>* block,
                              const std::shared_ptr<const void>& keeper) {
    CWinMutexLock lock(m_mutex);
    if (!m_created || !m_surface) return -2;
    // Must come before the picture size is read below, since it may take a new one from the
    // source.
    const Prepared prepared = PrepareFill(destination, source);
    if (prepared == Prepared::Nowhere) return -1;
    const uint8_t* y = planes[0];
    const uint8_t* u = planes[1];
    const uint8_t* v = planes[2];
    const int width = Width(m_picture), height = Height(m_picture);
    const bool wholePlanes = planeWidth == width && planeHeight == height;
    // Reduced planes leave the request waiting for a later fill. The flag is cleared before
    // writing, so a failed write is not tried again.
    if (m_capture && wholePlanes) {
        m_capture = false;
        if (y && u && v) WriteYuvBitmap(m_capturePath, y, u, v, width, height, strides[0], strides[1]);
    }
    // A missing plane blanks the window and counts as success.
    if (!y || !u || !v) {
        m_surface->Clear();
        return 0;
    }
    // Nobody sees a hidden window: its pictures cost nothing but the capture above.
    if (prepared == Prepared::Hidden) return 0;
    if (planeWidth < 1 || planeHeight < 1 || planeWidth > width || planeHeight > height) return -1;
    const RECT part = ShownPart();
    // The shown part in the planes' own pixels.
    RECT inPlanes = part;
    // Reduced planes need the part scaled down, in 64 bits so the products cannot overflow. For a
    // 1920x1080 picture in 960x540 planes, the part 480, 270 to 1440, 810 becomes 240, 134 to 720,
    // 405; the top 135 is rounded down to stay on a chroma row.
    if (!wholePlanes) {
        inPlanes =
            RECT{int(int64_t(part.left) * planeWidth / width) & ~1, int(int64_t(part.top) * planeHeight / height) & ~1,
                 int(int64_t(part.right) * planeWidth / width), int(int64_t(part.bottom) * planeHeight / height)};
        // Rounding down can leave nothing: columns 0 to 100 of 352, in planes 2 wide, end at 0.
        if (Width(inPlanes) < 1 || Height(inPlanes) < 1) return -1;
    }
    // Left and top are even here, so halving them finds the chroma sample that belongs to the
    // first shown pixel.
    const uint8_t* shown[3] = {y + size_t(inPlanes.top) * strides[0] + inPlanes.left,
                               u + size_t(inPlanes.top / 2) * strides[1] + inPlanes.left / 2,
                               v + size_t(inPlanes.top / 2) * strides[2] + inPlanes.left / 2};
    if (m_callback == nullptr) {
        // Nothing draws on the picture: the window converts the planes to RGB
        // where it paints them, and the RGB picture is written only there.
        // Planes already at the drawn size are not copied: a block is taken,
        // planes with a keeper are held.
        const bool asDrawn = Width(inPlanes) == Width(m_destination) && Height(inPlanes) == Height(m_destination);
        // Taking a block takes all of it, so a zoomed part that starts or ends inside the planes
        // does not qualify.
        const bool wholeBlock = block != nullptr && inPlanes.left == 0 && inPlanes.top == 0 &&
                                Width(inPlanes) == planeWidth && Height(inPlanes) == planeHeight;
        // Tried from cheapest on: take the block, hold the planes, and only if neither works scale
        // into m_planar.
        const bool taken =
            asDrawn &&
            ((wholeBlock && m_planar.Adopt(*block, planeWidth, planeHeight)) ||
             (keeper != nullptr && m_planar.Hold(shown, strides, Width(inPlanes), Height(inPlanes), keeper)));
        if (!taken && !m_converter.Scale(shown, strides, Width(inPlanes), Height(inPlanes), Width(m_destination),
                                         Height(m_destination), m_planar))
            return -200;
        m_surface->PresentPlanar(m_planar, DestinationRect());
        // The window's previous picture came back: held planes are let go at once.
        if (m_planar.IsHeld()) m_planar = CPlanarPicture();
        m_presented = true;
        return 0;
    }
    // The overlay is painted on RGB, so here the planes are converted and scaled into m_back in
    // one step.
    if (!m_converter.Convert(shown, strides, Width(inPlanes), Height(inPlanes), Width(m_destination),
                             Height(m_destination), m_back))
        return -200;
    // Gets the part in picture pixels, not plane pixels, so overlay positions stay the same when
    // reduced planes arrive.
    DrawOverlay(part);
    return PresentBack();
}

// Shows a 32-bit B, G, R picture whose rows follow each other without padding. The data must cover
// the whole picture even when zoomed. Null or empty data blanks the window and returns 0.
int32_t CDisplayCard::Fill(const uint8_t* data, int32_t length, const RECT* destination, const RECT* source) {
    CWinMutexLock lock(m_mutex);
    if (!m_created || !m_surface) return -2;
    const Prepared prepared = PrepareFill(destination, source);
    if (prepared == Prepared::Nowhere) return -1;
    const int width = Width(m_picture), height = Height(m_picture);
    const int stride = width * 4;
    if (data == nullptr || length <= 0) {
        m_surface->Clear();
        return 0;
    }
    // A 352x288 picture needs 1408 * 288 = 405504 bytes; extra bytes are ignored.
    if (length < stride * height) return -1;
    // Comes before the hidden check and the zoom, so the file gets the whole picture even when the
    // window shows part of it or nothing.
    if (m_capture) {
        m_capture = false;
        WriteRgbBitmap(m_capturePath, data, width, height, stride);
    }
    if (prepared == Prepared::Hidden) return 0;
    const RECT part = ShownPart();
    // Zooming copies nothing: the pointer moves to the part's first pixel while the stride stays
    // that of the full row.
    const uint8_t* planes[4] = {data + size_t(part.top) * stride + size_t(part.left) * 4, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    if (!Convert(planes, strides, AV_PIX_FMT_BGRA, part)) return -200;
    DrawOverlay(part);
    return PresentBack();
}

// Blanks the window but keeps the surface, so the next fill can present again without SetWnd.
int32_t CDisplayCard::Reset() {
    m_presented = false;
    if (m_surface) m_surface->Clear();
    return 0;
}

// Also selects the path for planes: with a callback they are converted to RGB in the card. The
// lock keeps callback and user pointer together for a running fill.
int32_t CDisplayCard::SetSurfaceDCCallback(SurfaceDCCallback callback, void* user) {
    CWinMutexLock lock(m_mutex);
    m_callback = callback;
    m_callbackUser = user;
    return 0;
}

// Returns 1 when a repaint was asked for, and 0 when nothing was presented since Create or Reset.
int32_t CDisplayCard::Refresh() {
    if (!m_presented || !m_surface) return 0;
    m_surface->Repaint();
    return 1;
}

// Null turns the zoom off. The rectangle is in picture pixels and is stored unchecked; ShownPart
// clips it.
int32_t CDisplayCard::SetDigitalZoom(const RECT* source) {
    CWinMutexLock lock(m_mutex);
    m_zoom = source != nullptr;
    if (source != nullptr) m_zoomRect = *source;
    return 0;
}

int32_t CDisplayCard::GetRateMode() { return m_rateMode; }

// The destination is recomputed at once, but the next fill is the first to draw with it.
int32_t CDisplayCard::SetRateMode(int32_t mode) {
    CWinMutexLock lock(m_mutex);
    m_rateMode = mode;
    UpdateDestination();
    return 0;
}

// Writes nothing itself; a later fill saves its picture. A second call before that replaces the
// path, so one file results.
int32_t CDisplayCard::Capture(const char* path) {
    CWinMutexLock lock(m_mutex);
    m_capturePath = path == nullptr ? "" : path;
    m_capture = true;
    return 0;
}
