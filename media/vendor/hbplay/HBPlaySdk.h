#pragma once
// HBPlaySDK: the stand-in of the maker's second play library, with the
// HB_PLAY2_ functions ZevoPlayCtrlHBN calls. A handle per open stream or
// file; viewports 0 (the play window) to 15 show it. It plays H.264 and H.265
// elementary streams and files and G.711 sound. Functions return 0 for
// success and an error code otherwise.
#include <cstddef>
#include <cstdint>

#include "common/WinTypes.h"
#include "common/ZevoExport.h"

using HbPlayHandle = void*;

// A viewport: where a stream is shown and which part of its picture.
struct HbViewport {
    uint32_t size;    // sizeof(HbViewport)
    uint32_t number;  // 0 the play window, 1-15 further windows
    HWND window;
    uint8_t reserved[8];
    int32_t left, top, right, bottom;  // the part shown; all 0 for the whole picture
    uint8_t reserved2[16];
};
static_assert(sizeof(HbViewport) == 56 && offsetof(HbViewport, window) == 8 && offsetof(HbViewport, left) == 24,
              "the viewport record is 56 bytes");

// What the decoder reports of a picture; the time of the picture at byte 48.
struct HbDecodedFrame {
    uint8_t reserved[48];
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
    uint8_t reserved2[32];
};
static_assert(sizeof(HbDecodedFrame) == 96 && offsetof(HbDecodedFrame, year) == 48,
              "the decoded-frame record is 96 bytes");

// Bits of the enable flags.
constexpr uint32_t kHbEnableSound = 0x2000;

// Error codes.
constexpr int32_t kHbOk = 0;
constexpr int32_t kHbErrorHandle = 1;
constexpr int32_t kHbErrorArgument = 2;
constexpr int32_t kHbErrorOpen = 3;
constexpr int32_t kHbErrorNoPicture = 4;
constexpr int32_t kHbErrorFile = 5;
constexpr int32_t kHbErrorUnsupported = 6;

extern "C" {
ZEVO_EXPORT int32_t HB_PLAY2_OpenStream(HbPlayHandle* handle, const BYTE* header, DWORD headerLength);
ZEVO_EXPORT int32_t HB_PLAY2_OpenFileA(HbPlayHandle* handle, const char* path);
ZEVO_EXPORT int32_t HB_PLAY2_Close(HbPlayHandle handle);
ZEVO_EXPORT int32_t HB_PLAY2_Play(HbPlayHandle handle);
ZEVO_EXPORT int32_t HB_PLAY2_Stop(HbPlayHandle handle);
ZEVO_EXPORT int32_t HB_PLAY2_Pause(HbPlayHandle handle);
ZEVO_EXPORT int32_t HB_PLAY2_InputData(HbPlayHandle handle, const BYTE* data, DWORD length);
ZEVO_EXPORT int32_t HB_PLAY2_AddViewport(HbPlayHandle handle, const HbViewport* viewport);
ZEVO_EXPORT int32_t HB_PLAY2_RemoveViewport(HbPlayHandle handle, DWORD number);
ZEVO_EXPORT int32_t HB_PLAY2_GetEnableFlag(HbPlayHandle handle, DWORD* flags);
ZEVO_EXPORT int32_t HB_PLAY2_SetEnableFlag(HbPlayHandle handle, DWORD flags);
ZEVO_EXPORT int32_t HB_PLAY2_GetFileDuration(HbPlayHandle handle, DWORD* ms);
ZEVO_EXPORT int32_t HB_PLAY2_GetPlayDuration(HbPlayHandle handle, DWORD* ms);
ZEVO_EXPORT int32_t HB_PLAY2_SeekByTime(HbPlayHandle handle, DWORD ms);
ZEVO_EXPORT int32_t HB_PLAY2_SetSpeed(HbPlayHandle handle, float factor);
ZEVO_EXPORT int32_t HB_PLAY2_SnapshotToBmpFileA(HbPlayHandle handle, const char* path);
ZEVO_EXPORT int32_t HB_PLAY2_SnapshotToJpegFileA(HbPlayHandle handle, const char* path, int32_t quality);
ZEVO_EXPORT int32_t HB_PLAY2_GetPictureSize(HbPlayHandle handle, LONG* width, LONG* height);
ZEVO_EXPORT int32_t HB_PLAY2_GetBufferedFrameCount(HbPlayHandle handle, DWORD* frames);
ZEVO_EXPORT int32_t HB_PLAY2_GetDecodeFrame(HbPlayHandle handle, DWORD flags, HbDecodedFrame* frame);
}
