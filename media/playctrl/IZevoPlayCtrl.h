#pragma once
// The decoder adapter interface. Every adapter module (ZevoPlayCtrlTav and the
// vendor adapters) exports ZCreateDecPlay, which hands out an IZevoPlayCtrl;
// callers load the module by absolute path and never link it. The slot order
// below is the contract between modules: never reorder it.
#include <cstdint>

#include "common/TavUnknown.h"
#include "common/WinTypes.h"

// The stream header block every adapter receives: a 10-byte prefix (reserved
// byte, u16 width, u16 height, reserved byte, u32 vendor length n) and n vendor bytes.
constexpr int32_t kStreamHeaderPrefix = 10;

// Event callback: (kind, flag, data, extra, user); the result is ignored.
using ZPlayCtrlEventProc = int32_t (*)(int32_t kind, int32_t flag, void* data, void* extra, void* user);

// Event kinds.
constexpr int32_t kPlayEventSnapshot = 1;      // data: the file path written
constexpr int32_t kPlayEventRenderChange = 2;  // data: ZPlayRenderChange*
constexpr int32_t kPlayEventRecordStart = 3;   // data: window; extra: file name
constexpr int32_t kPlayEventRecordEnd = 4;     // data: window; extra: file name
constexpr int32_t kPlayEventDrawn = 5;         // data: the QPainter of the picture; extra: const RECT*
constexpr int32_t kPlayEventSwapRender = 6;    // data: window a; extra: window b

// Actions of ZPlayRenderChange.
constexpr int32_t kRenderStreamClosed = 1;
constexpr int32_t kRenderAdded = 2;
constexpr int32_t kRenderRemoved = 3;

struct ZPlayRenderChange {
    HWND window;
    int32_t action;  // kRender*
    int32_t added;   // 1 after an addition, 0 after a removal
};

struct ZVideoInfo {
    int32_t width;
    int32_t height;
    int32_t rateMode;  // the window's aspect mode, -1 when unknown
};

struct ZFrameTime {
    int32_t year;
    int32_t month;  // 1-12
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Open modes answered by GetOpenMode.
constexpr int32_t kOpenModeLive = 0;
constexpr int32_t kOpenModeRecorded = 1;
constexpr int32_t kOpenModeFile = 2;
constexpr int32_t kOpenModeAudio = 3;

// Limit types of StartRecord and StartWndRecord.
constexpr int32_t kRecordLimitSize = 0;  // limit in MiB
constexpr int32_t kRecordLimitTime = 1;  // limit in minutes

// Results.
constexpr int32_t kPlayCtrlOk = 0;
constexpr int32_t kPlayCtrlOpenFailed = -3001;
constexpr int32_t kPlayCtrlOpenFileFailed = -3002;
constexpr int32_t kPlayCtrlNoPicture = -3003;
constexpr int32_t kPlayCtrlBadArgument = -3005;
constexpr int32_t kPlayCtrlNoRender = -3006;
constexpr int32_t kPlayCtrlRateRefused = -3007;
constexpr int32_t kPlayCtrlRecordFailed = -3008;
constexpr int32_t kPlayCtrlNoDrawCallback = -3009;
constexpr int32_t kPlayCtrlLibraryFailed = -3010;
// InputData: the stream's pictures are larger than the decoder takes; the
// frame is not shown (a window tells its operator, as for a stream without a
// usable picture size).
constexpr int32_t kPlayCtrlPictureTooLarge = kPlayCtrlNoPicture;

// Sent (or posted) to the parent of a zoom render window. lParam 0: the zoom
// window shows nothing any more; otherwise the zoom follows window lParam.
constexpr UINT WM_PLAY_RENDER_CLOSED = WM_USER + 6420;
static_assert(WM_PLAY_RENDER_CLOSED == 7444, "the number every play window knows");
static_assert(sizeof(ZVideoInfo) == 12 && sizeof(ZFrameTime) == 24, "records shared between modules");

class IZevoPlayCtrl : public ITavUnknown {
public:
    virtual void Close() = 0;
    virtual int32_t OpenStream(HWND window, BOOL live, const uint8_t* header, int32_t headerLength) = 0;
    // frame: a ZFrameHeader and its payload; length = payload length + 32.
    virtual int32_t InputData(const uint8_t* frame, int32_t length, int32_t frameType) = 0;
    virtual int32_t OpenFile(HWND window, const char* path) = 0;
    virtual int32_t OpenAudio(int32_t codec, int32_t sampleRate, int32_t blockLength) = 0;
    virtual int32_t InputAudio(const void* data, int32_t length, int32_t codec, int32_t sampleRate) = 0;
    virtual int32_t GetOpenMode() = 0;
    virtual int32_t IsSoundOpen() = 0;
    virtual int32_t OpenSound() = 0;
    virtual int32_t CloseSound() = 0;
    virtual uint32_t GetFileTotalTime() = 0;
    virtual uint32_t GetCurPlayTime() = 0;
    virtual void SetCurPlayTime(uint32_t ms, int32_t unused) = 0;
    virtual int32_t GetSpeed() = 0;
    virtual int32_t SetSpeed(int32_t step) = 0;
    virtual int32_t SetSpeedEx(int32_t level, BOOL defer) = 0;
    virtual int32_t IsPaused() = 0;
    virtual int32_t Pause() = 0;
    virtual int32_t GetImage(HWND window, const char* path) = 0;
    virtual int32_t SetDigitalZoom(HWND window, const RECT* source) = 0;
    virtual int32_t StartRecord(const char* name, int32_t limitType, int32_t limit) = 0;
    virtual void StopRecord() = 0;
    virtual int32_t IsRecording() = 0;
    virtual int32_t StartWndRecord(const char* name, int32_t limitType, int32_t limit, int32_t format, HWND window) = 0;
    virtual void StopWndRecord(HWND window) = 0;
    virtual int32_t IsWndRecording(HWND window) = 0;
    virtual int32_t SetPlayRender(HWND render, HWND zoomOwner) = 0;
    virtual void ClosePlayRender(HWND render) = 0;
    virtual int32_t GetVideoInfo(ZVideoInfo* info, HWND window) = 0;
    virtual int32_t GetBufferedFrames() = 0;
    virtual int32_t SetScreenScale(HWND window, int32_t rateMode) = 0;
    virtual int32_t SetMsgWnd(HWND window) = 0;
    virtual int32_t SetOverlayText(HWND window, const char* text) = 0;
    virtual void EnableFrameTime(BOOL on) = 0;
    virtual int32_t GetFrameTime(ZFrameTime* first, ZFrameTime* current) = 0;
    virtual int32_t ResetSourceBuffer() = 0;
    virtual int32_t SetCallback(ZPlayCtrlEventProc callback, void* user) = 0;
    virtual int32_t SwapRender(HWND a, HWND b, HWND zoomWindow, const RECT* zoomSource) = 0;
    virtual int32_t GetMute() = 0;
    virtual int32_t SetMute(BOOL mute) = 0;
    virtual int32_t RefreshHwnd(HWND window) = 0;
    virtual int32_t InterceptShow(HWND window, BOOL stop) = 0;
    virtual int32_t EnableDrawNotify(HWND window, BOOL on) = 0;
    virtual int32_t StartSmooth() = 0;
    virtual int32_t StopSmooth() = 0;

protected:
    // Destroyed through Release only; Close runs first.
    virtual ~IZevoPlayCtrl() = default;
};

// The one export of every adapter module: a new object with one reference, or
// null when memory is short.
extern "C" using ZCreateDecPlayFn = IZevoPlayCtrl * (*)();
constexpr const char* kCreateDecPlaySymbol = "ZCreateDecPlay";
