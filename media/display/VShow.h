#pragma once
// libvshow: display cards that draw YV12 or 32-bit RGB pictures into a window.
//
// Hand-off: FillYUV and Fill may be called from any thread (the play engine's
// decoder or smooth-display thread). The card brings the picture to the size
// it is drawn (libyuv, see CPictureConverter) off the user-interface thread
// and hands it to the window's painter, which converts it to RGB straight into
// the window's backing image as it paints (a card with an overlay callback
// converts it itself, lets the callback draw and hands over the finished
// image, which the window paints with a plain copy). A hidden window's
// pictures are not converted. The planes given to FillYUV are read during the
// call only. A card is used by one thread at a time (the engine's channel
// mutex); pictures and the painter meet under the window surface's own lock.
#include <cstdint>
#include <memory>
#include <vector>

#include "common/TavUnknown.h"
#include "common/WinTypes.h"
#include "common/ZevoExport.h"

class QPainter;

// Draws on each picture before it is shown, in picture coordinates: the painter
// is set up so that `pictureRect` covers the picture as it will be shown.
// Called on the thread that fills the card. Returns nothing of meaning.
using SurfaceDCCallback = int32_t (*)(QPainter* painter, const RECT* pictureRect, void* user);

// Rate (aspect) modes.
enum VShowRateMode : int32_t {
    VSHOW_RATE_FILL = 0,     // the whole window
    VSHOW_RATE_PICTURE = 1,  // the picture's own aspect
    VSHOW_RATE_4_3 = 2,
    VSHOW_RATE_16_9 = 3,
};

// Surface modes: 3 takes planar YV12 pictures (FillYUV), any other 32-bit RGB rows (Fill).
constexpr int32_t kVShowSurfaceYV12 = 3;

class IVideoShow : public ITavUnknown {
public:
    virtual int32_t SetParam(int32_t surfaceMode) = 0;
    virtual int32_t Create(const void* device, int32_t width, int32_t height, HWND window) = 0;
    virtual void Destroy() = 0;
    virtual int32_t Fill(const uint8_t* data, int32_t length, const RECT* destination, const RECT* source) = 0;
    virtual int32_t FillYUV(const uint8_t* y, const uint8_t* u, const uint8_t* v, const RECT* destination,
                            const RECT* source) = 0;
    virtual int32_t Reset() = 0;
    virtual int32_t SetWnd(HWND window) = 0;
    virtual int32_t SetSurfaceDCCallback(SurfaceDCCallback callback, void* user) = 0;
    virtual int32_t Refresh() = 0;
    virtual int32_t SetDigitalZoom(const RECT* source) = 0;
    virtual int32_t GetRateMode() = 0;
    virtual int32_t SetRateMode(int32_t mode) = 0;
    virtual int32_t Capture(const char* path) = 0;

protected:
    ~IVideoShow() = default;
};

// Monitor record of DDGetMonitorInfo (52 bytes).
#pragma pack(push, 1)
struct VShowMonitorInfo {
    uint32_t monitor;
    uint8_t deviceGuid[16];
    char deviceName[16];
    int32_t left, top, right, bottom;
};
// Display record of GetDisplayChannelInfo (152 bytes).
struct VShowDisplayInfo {
    int32_t index;
    char16_t deviceName[64];
    int32_t settingsValid;
    int32_t left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(VShowMonitorInfo) == 52, "monitor record is 52 bytes");
static_assert(sizeof(VShowDisplayInfo) == 152, "display record is 152 bytes");

using VShowDisplayCallback = int32_t (*)(const VShowDisplayInfo* info, void* user);

extern "C" {
ZEVO_EXPORT int32_t GetCardCount();
ZEVO_EXPORT int32_t GetScreenCount();
ZEVO_EXPORT int32_t GetScreenCountEx();
ZEVO_EXPORT void GetScreenRect(int32_t index, RECT* out);
ZEVO_EXPORT IVideoShow* CreateCard(const void* device, int32_t width, int32_t height, int32_t surfaceMode, HWND window);
ZEVO_EXPORT int32_t FillCard(IVideoShow* card, const uint8_t* data, int32_t length, const RECT* destination,
                             const RECT* source);
ZEVO_EXPORT int32_t CloseCard(IVideoShow* card);
ZEVO_EXPORT int32_t DDGetMonitorInfo(VShowMonitorInfo* out, int32_t maximum);
ZEVO_EXPORT uintptr_t FindMonitorByWnd(HWND window);
ZEVO_EXPORT int32_t RefreshDesktop();
ZEVO_EXPORT int32_t SetCardSurfaceDC_CB(IVideoShow* card, SurfaceDCCallback callback, void* user);
ZEVO_EXPORT int32_t ResetCard(IVideoShow* card);
ZEVO_EXPORT int32_t GetDisplayChannelInfo(VShowDisplayCallback callback, void* user);
ZEVO_EXPORT int32_t RegisterShowType(int32_t type);
ZEVO_EXPORT int32_t SetCardWnd(IVideoShow* card, HWND window);
ZEVO_EXPORT int32_t RefreshCard(IVideoShow* card);
ZEVO_EXPORT int32_t FillCardYUV(IVideoShow* card, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                const RECT* destination, const RECT* source);
// FillCardYUV for planes with line sizes of their own (the decoder's, without
// a copy) that hold the source's picture at planeWidth x planeHeight, its own
// size or a smaller copy (the drawn size). With a keeper, which keeps the
// planes readable and unchanged while it lives, the card holds planes at the
// drawn size (no overlay) instead of copying them, until its next picture or
// until it is closed. Cards made by CreateCard only.
ZEVO_EXPORT int32_t FillCardPlanes(IVideoShow* card, const uint8_t* const planes[3], const int32_t strides[3],
                                   int32_t planeWidth, int32_t planeHeight, const RECT* destination, const RECT* source,
                                   const std::shared_ptr<const void>& keeper = nullptr);
// FillCardPlanes for a picture in one block (Y, then U, then V, lines without
// padding) at planeWidth x planeHeight. When the card would only copy the
// block (drawn at that size, no overlay), it takes the block instead and gives
// a block of its own back in it (of any size). Cards made by CreateCard only.
ZEVO_EXPORT int32_t FillCardBlock(IVideoShow* card, std::vector<uint8_t>* block, int32_t planeWidth,
                                  int32_t planeHeight, const RECT* destination, const RECT* source);
ZEVO_EXPORT int32_t SetDigitalZoom(IVideoShow* card, const RECT* source);
ZEVO_EXPORT int32_t GetRateMode(IVideoShow* card);
ZEVO_EXPORT int32_t SetRateMode(IVideoShow* card, int32_t mode);
ZEVO_EXPORT int32_t CaptureVideo(IVideoShow* card, const char* path);
}
