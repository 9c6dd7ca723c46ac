#pragma once
// TavPlaySdkEx: the maker's play engine. A channel plays one live stream into
// one or more windows: frames (a ZFrameHeader and its payload) go in, H.264 is
// decoded by libvdecode, pictures are drawn by libvshow and G.711 audio is
// played by libaudtone.
//
// Hand-off: Tav_InputData decodes on the caller's thread and reads the frame
// only during the call. Without smooth display the picture is drawn on that
// thread too, straight from the decoder's planes; with it, the picture is
// copied into the channel's ring of 12 (at the size of its largest window
// when that is smaller, whole while a window zooms or waits for a snapshot)
// and drawn by the channel's display thread (a full ring drops every waiting
// picture). Painting itself happens on the user-interface thread (libvshow).
// Sound is copied into the channel's sound queue (at most 4 s of 8 kHz G.711;
// a full queue drops its oldest blocks, counted in the log) and played on the
// channel's sound thread, so a slow sound output never holds up the video.
// One thread feeds, opens and closes a channel; the window operations may come
// from another thread and wait at most 100 ms for the channel (-101). What
// they set for a window before its card exists is kept and applied when the
// card is made.
//
// Call Tav_Init once before the first channel and Tav_Uninit at the end.
#include <cstdint>

#include "common/WinTypes.h"
#include "common/ZevoExport.h"

class QPainter;

using TavChannel = void*;
// Draws on each picture of a window, in picture coordinates (see libvshow).
using TavDrawCallback = int32_t (*)(QPainter* painter, const RECT* pictureRect, void* user);
// Stored with the channel; the engine never calls it.
using TavMsgCallback = int32_t (*)(TavChannel channel, int32_t message, void* user);

// Results.
constexpr int32_t kTavOk = 0;
constexpr int32_t kTavNoManager = -1;
constexpr int32_t kTavNoCard = -2;
constexpr int32_t kTavBadArgument = -100;
constexpr int32_t kTavBusy = -101;
// Tav_InputData: the stream's pictures are larger than H.264's levels allow
// and are not decoded (every other video frame answers 0).
constexpr int32_t kTavPictureTooLarge = -102;

extern "C" {
ZEVO_EXPORT void Tav_CloseFile(TavChannel channel);
ZEVO_EXPORT void Tav_ClosePlayInfiTee(TavChannel channel, HWND window);
ZEVO_EXPORT int32_t Tav_CloseSound(TavChannel channel);
ZEVO_EXPORT void Tav_CloseStream(TavChannel channel);
ZEVO_EXPORT int32_t Tav_Fast(TavChannel channel);
ZEVO_EXPORT double Tav_GetCurPlayTime(TavChannel channel);
ZEVO_EXPORT double Tav_GetFileTotalTime(TavChannel channel);
ZEVO_EXPORT int32_t Tav_GetLastErr();
ZEVO_EXPORT int32_t Tav_GetPlayMode();
ZEVO_EXPORT void Tav_GetVersion(void* version);
// out[0] width, out[1] height, out[2] the window's rate mode.
ZEVO_EXPORT int32_t Tav_GetVideoInfo(TavChannel channel, int32_t out[3], HWND window);
ZEVO_EXPORT int32_t Tav_Init();
ZEVO_EXPORT int32_t Tav_InputAudio(TavChannel channel, const uint8_t* data, int32_t length, int32_t formatCode,
                                   int32_t sampleRate);
ZEVO_EXPORT int32_t Tav_InputData(TavChannel channel, const uint8_t* frame, int32_t length);
ZEVO_EXPORT int32_t Tav_InterceptShow(TavChannel channel, HWND window, int32_t intercept);
ZEVO_EXPORT TavChannel Tav_OpenAudio(int32_t formatCode, int32_t sampleRate, int32_t blockLength);
ZEVO_EXPORT int32_t Tav_OpenFile(HWND window, const char* path);
ZEVO_EXPORT int32_t Tav_OpenSound(TavChannel channel);
ZEVO_EXPORT TavChannel Tav_OpenStream(HWND window, const uint8_t* streamHeader, int32_t headerLength);
ZEVO_EXPORT int32_t Tav_Pause(TavChannel channel, int32_t pause);
ZEVO_EXPORT int32_t Tav_Play(TavChannel channel);
ZEVO_EXPORT int32_t Tav_RefreshHwnd(TavChannel channel, HWND window);
ZEVO_EXPORT int32_t Tav_RegisterDrawFun(TavChannel channel, HWND window, TavDrawCallback callback, void* user);
ZEVO_EXPORT int32_t Tav_SetCurPlayTime(TavChannel channel, uint32_t time);
ZEVO_EXPORT int32_t Tav_SetDigitalZoom(TavChannel channel, HWND window, const RECT* source);
ZEVO_EXPORT int32_t Tav_SetMsgCallback(TavChannel channel, TavMsgCallback callback, void* user);
ZEVO_EXPORT int32_t Tav_SetMsgWnd(TavChannel channel, HWND window);
ZEVO_EXPORT int32_t Tav_SetPlayInfiTee(TavChannel channel, HWND window, int32_t unused);
ZEVO_EXPORT int32_t Tav_SetPlayMode(int32_t mode);
ZEVO_EXPORT int32_t Tav_SetScreenScale(TavChannel channel, HWND window, int32_t rateMode);
ZEVO_EXPORT int32_t Tav_Slow(TavChannel channel);
ZEVO_EXPORT int32_t Tav_Snapshot(TavChannel channel, HWND window, const char* path);
ZEVO_EXPORT int32_t Tav_StartSmooth(TavChannel channel);
ZEVO_EXPORT void Tav_Stop(TavChannel channel);
ZEVO_EXPORT int32_t Tav_StopSmooth(TavChannel channel);
ZEVO_EXPORT void Tav_Uninit();
}
