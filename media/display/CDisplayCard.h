#pragma once
// The display card: fits each picture into its window by the rate mode and the
// zoom rectangle, brings it to the size drawn and presents it to the window's
// surface, which converts it to RGB as it paints. With an overlay callback the
// card converts it to RGB itself and lets the callback draw on it first.
// Captures are written from the picture itself.
#include "common/TavUnknownImpl.h"
#include "common/WinMutex.h"
#include "decode/FFmpegOwners.h"
#include "display/PictureConverter.h"
#include "display/VShow.h"
#include "display/VideoSurface.h"

#include <QImage>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CDisplayCard : public TavUnknownImpl<IVideoShow> {
public:
    ~CDisplayCard() override { Destroy(); }
    int32_t SetParam(int32_t surfaceMode) override;
    int32_t Create(const void* device, int32_t width, int32_t height, HWND window) override;
    void Destroy() override;
    int32_t Fill(const uint8_t* data, int32_t length, const RECT* destination, const RECT* source) override;
    int32_t FillYUV(const uint8_t* y, const uint8_t* u, const uint8_t* v, const RECT* destination,
                    const RECT* source) override;
    int32_t Reset() override;
    int32_t SetWnd(HWND window) override;
    int32_t SetSurfaceDCCallback(SurfaceDCCallback callback, void* user) override;
    int32_t Refresh() override;
    int32_t SetDigitalZoom(const RECT* source) override;
    int32_t GetRateMode() override;
    int32_t SetRateMode(int32_t mode) override;
    int32_t Capture(const char* path) override;
    // Draws a 4:2:0 picture of the source's size whose planes (Y, U, V with
    // their line sizes) hold it at planeWidth x planeHeight, the picture's
    // size or less (a copy already brought near the drawn size). A capture
    // waits for planes of the picture's own size.
    // A keeper (see FillCardPlanes) lets the card hold planes at the drawn
    // size instead of copying them.
    int32_t FillPlanes(const uint8_t* const planes[3], const int strides[3], int planeWidth, int planeHeight,
                       const RECT* destination, const RECT* source,
                       const std::shared_ptr<const void>& keeper = nullptr);
    // FillPlanes for planes in one block; the block is taken (another given
    // back in it) where it would only be copied.
    int32_t FillBlock(std::vector<uint8_t>& block, int planeWidth, int planeHeight, const RECT* destination,
                      const RECT* source);

private:
    enum class Prepared { Nowhere, Hidden, Ready };
    // Picture rectangle and window size before a picture is drawn: Nowhere
    // when there is no room to draw, Hidden when the window is not shown (the
    // picture is then not converted at all).
    Prepared PrepareFill(const RECT* destination, const RECT* source);
    void UpdateDestination();
    // The part of the picture shown: the zoom rectangle within the picture, or all of it.
    RECT ShownPart() const;
    // Converts `planes` (of `format`, the shown part) into m_back at the destination size.
    bool Convert(const uint8_t* const planes[4], const int strides[4], int format, const RECT& part);
    void DrawOverlay(const RECT& part);
    int32_t PresentBack();
    int32_t Fill420(const uint8_t* const planes[3], const int strides[3], int planeWidth, int planeHeight,
                    const RECT* destination, const RECT* source, std::vector<uint8_t>* block,
                    const std::shared_ptr<const void>& keeper);
    QRect DestinationRect() const;

    CWinMutex m_mutex;  // held while a picture is filled
    std::shared_ptr<CVideoSurface> m_surface;
    HWND m_window = nullptr;
    SurfaceDCCallback m_callback = nullptr;
    void* m_callbackUser = nullptr;
    RECT m_picture{};     // 0, 0, picture width, picture height
    RECT m_windowRect{};  // client area
    std::atomic<bool> m_presented{false};
    int32_t m_surfaceMode = 2;
    bool m_zoom = false;
    RECT m_zoomRect{};
    int32_t m_rateMode = 0;
    RECT m_destination{};
    bool m_capture = false;
    std::string m_capturePath;
    bool m_created = false;

    SwsContextPtr m_scaler;         // 32-bit RGB pictures
    CPictureConverter m_converter;  // 4:2:0 pictures
    QImage m_back;                  // the next image to present, at the destination size
    CPlanarPicture m_planar;        // the next planes to present (no overlay), at the destination size
};
