// The exports of libvshow: card functions and display enumeration.
#include "display/VShow.h"

#include "common/LogWrite.h"
#include "display/CDisplayCard.h"
#include "platform/ui/WindowHandle.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

__attribute__((constructor)) void NameTheLog() { LogSetModuleName("libvshow"); }

// Both implementation types draw through the same card here: the second one
// existed only to switch the display mode, which a window never does.
int32_t g_showType = 0;

// Without an application object the list is empty, so the counts are 0 and DDGetMonitorInfo
// answers -1.
QList<QScreen*> Screens() {
    if (QGuiApplication::instance() == nullptr) return {};
    return QGuiApplication::screens();
}

// The right and bottom edges are exclusive: a screen 1920 wide at 0 gives right = 1920, where
// QRect::right() would say 1919.
RECT ScreenRect(const QScreen* screen) {
    QRect g = screen->geometry();
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

}  // namespace

int32_t GetCardCount() { return static_cast<int32_t>(Screens().size()); }

int32_t GetScreenCount() { return static_cast<int32_t>(Screens().size()); }

int32_t GetScreenCountEx() { return static_cast<int32_t>(Screens().size()); }

// The index counts from 0, unlike the monitor numbers, which start at 1. With a bad index *out
// stays untouched, so a caller that needs to notice must set it beforehand.
void GetScreenRect(int32_t index, RECT* out) {
    QList<QScreen*> screens = Screens();
    if (out == nullptr || index < 0 || index >= screens.size()) return;
    *out = ScreenRect(screens[index]);
}

// Returns null when RegisterShowType last set a type other than 0 or 1, or when Create fails. A
// card returned here is given back through CloseCard.
IVideoShow* CreateCard(const void* device, int32_t width, int32_t height, int32_t surfaceMode, HWND window) {
    if (g_showType != 0 && g_showType != 1) return nullptr;
    auto* card = new CDisplayCard();
    if (card == nullptr) return nullptr;
    card->SetParam(surfaceMode);
    if (card->Create(device, width, height, window) != 0) {
        // A card that failed in Create goes the same way as a closed one, through Release.
        card->Release();
        return nullptr;
    }
    return card;
}

// Only the card pointer is checked here; data and rectangles go on to the card as given, null
// included.
int32_t FillCard(IVideoShow* card, const uint8_t* data, int32_t length, const RECT* destination, const RECT* source) {
    return card ? card->Fill(data, length, destination, source) : -1;
}

// Closing a null card counts as done and answers 0, where filling one answers -1.
int32_t CloseCard(IVideoShow* card) { return card ? card->Release() : 0; }

// Returns the number of all screens even when maximum is smaller, so a call with a null out asks
// for the count and a second call fills the records.
int32_t DDGetMonitorInfo(VShowMonitorInfo* out, int32_t maximum) {
    QList<QScreen*> screens = Screens();
    if (screens.isEmpty()) return -1;
    const int count = static_cast<int>(screens.size());
    for (int i = 0; out != nullptr && i < std::min(count, maximum); ++i) {
        VShowMonitorInfo& record = out[i];
        // Zeroing clears deviceGuid, which is not set below, and the rest of the name field.
        std::memset(&record, 0, sizeof record);
        record.monitor = static_cast<uint32_t>(i + 1);
        // Cut to 15 bytes of UTF-8, so the last byte of the 16 stays zero and ends the string.
        QByteArray name = screens[i]->name().toUtf8().left(sizeof record.deviceName - 1);
        std::memcpy(record.deviceName, name.constData(), static_cast<size_t>(name.size()));
        RECT r = ScreenRect(screens[i]);
        record.left = r.left;
        record.top = r.top;
        record.right = r.right;
        record.bottom = r.bottom;
    }
    return count;
}

// The number matches the monitor field of DDGetMonitorInfo. A screen absent from the list gives
// indexOf -1 and so 0, the same answer as for a window without a widget.
uintptr_t FindMonitorByWnd(HWND window) {
    QWidget* widget = WidgetFromHandle(window);
    if (widget == nullptr || widget->screen() == nullptr) return 0;
    // Monitors are named by their place in the screen list, from 1.
    return static_cast<uintptr_t>(Screens().indexOf(widget->screen()) + 1);
}

int32_t RefreshDesktop() {
    // There is no desktop icon view of ours to refresh.
    return 0;
}

int32_t SetCardSurfaceDC_CB(IVideoShow* card, SurfaceDCCallback callback, void* user) {
    return card ? card->SetSurfaceDCCallback(callback, user) : -1;
}

int32_t ResetCard(IVideoShow* card) { return card ? card->Reset() : -1; }

// The callback runs once per screen, before this returns, and its result is ignored. Returns the
// number of calls made, 0 when there are no screens.
int32_t GetDisplayChannelInfo(VShowDisplayCallback callback, void* user) {
    if (callback == nullptr) return -1;
    QList<QScreen*> screens = Screens();
    int32_t valid = 0;
    for (int i = 0; i < screens.size(); ++i) {
        // The record lives for one turn of the loop, so a callback that wants to keep it must copy
        // it.
        VShowDisplayInfo record;
        std::memset(&record, 0, sizeof record);
        record.index = i;
        // At most 63 UTF-16 units are copied into the 64 zeroed ones, which leaves a terminator.
        std::u16string name = screens[i]->name().toStdU16String().substr(0, 63);
        std::copy(name.begin(), name.end(), record.deviceName);
        record.settingsValid = 1;
        RECT r = ScreenRect(screens[i]);
        record.left = r.left;
        record.top = r.top;
        record.right = r.right;
        record.bottom = r.bottom;
        callback(&record, user);
        ++valid;
    }
    return valid;
}

// Any value is accepted and echoed back; it takes effect in CreateCard, and cards already made are
// not touched.
int32_t RegisterShowType(int32_t type) {
    g_showType = type;
    return type;
}

int32_t SetCardWnd(IVideoShow* card, HWND window) { return card ? card->SetWnd(window) : -1; }

// As with CloseCard, a null card is no error here: the answer is 0.
int32_t RefreshCard(IVideoShow* card) { return card ? card->Refresh() : 0; }

int32_t FillCardYUV(IVideoShow* card, const uint8_t* y, const uint8_t* u, const uint8_t* v, const RECT* destination,
                    const RECT* source) {
    return card ? card->FillYUV(y, u, v, destination, source) : -1;
}

// The strides must be given even for planes without padding, since a null array is refused with
// -1.
int32_t FillCardPlanes(IVideoShow* card, const uint8_t* const planes[3], const int32_t strides[3], int32_t planeWidth,
                       int32_t planeHeight, const RECT* destination, const RECT* source,
                       const std::shared_ptr<const void>& keeper) {
    if (card == nullptr || planes == nullptr || strides == nullptr) return -1;
    const int lines[3] = {strides[0], strides[1], strides[2]};
    // Every card CreateCard makes is a CDisplayCard.
    return static_cast<CDisplayCard*>(card)->FillPlanes(planes, lines, planeWidth, planeHeight, destination, source,
                                                        keeper);
}

int32_t FillCardBlock(IVideoShow* card, std::vector<uint8_t>* block, int32_t planeWidth, int32_t planeHeight,
                      const RECT* destination, const RECT* source) {
    if (card == nullptr || block == nullptr) return -1;
    // IVideoShow has no call for blocks, hence the cast to the concrete type. The block may be
    // exchanged in this call, so pointers into it and its size must be taken afresh afterwards.
    return static_cast<CDisplayCard*>(card)->FillBlock(*block, planeWidth, planeHeight, destination, source);
}

int32_t SetDigitalZoom(IVideoShow* card, const RECT* source) { return card ? card->SetDigitalZoom(source) : -1; }

// The modes run from 0 to 3, so -1 for a null card cannot be mistaken for one.
int32_t GetRateMode(IVideoShow* card) { return card ? card->GetRateMode() : -1; }

int32_t SetRateMode(IVideoShow* card, int32_t mode) { return card ? card->SetRateMode(mode) : -1; }

int32_t CaptureVideo(IVideoShow* card, const char* path) { return card ? card->Capture(path) : -1; }
