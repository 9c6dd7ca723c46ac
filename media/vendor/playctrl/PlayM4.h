#pragma once
// PlayCtrl: the stand-in of the camera maker's play library, with the PlayM4_
// functions its decoder adapter (ZevoPlayCtrlHIK) calls. It plays MPEG program
// streams carrying H.264 or H.265 (and plain elementary streams), G.711 sound,
// and files of the same. Functions return non-zero for success.
#include <cstdint>

#include "common/WinTypes.h"
#include "common/ZevoExport.h"
#include "vendor/playcore/CVendorPort.h"

// PlayM4_GetSpecialData when the stream carries no time.
constexpr DWORD kPlayM4NoSpecialData = 0xFFFFFFFF;

extern "C" {
ZEVO_EXPORT BOOL PlayM4_GetPort(LONG* port);
ZEVO_EXPORT BOOL PlayM4_FreePort(LONG port);
ZEVO_EXPORT BOOL PlayM4_SetStreamOpenMode(LONG port, DWORD mode);
ZEVO_EXPORT BOOL PlayM4_OpenStream(LONG port, const BYTE* header, DWORD headerLength, DWORD bufferBytes);
ZEVO_EXPORT BOOL PlayM4_OpenStreamEx(LONG port, const BYTE* header, DWORD headerLength, DWORD bufferBytes);
ZEVO_EXPORT BOOL PlayM4_CloseStream(LONG port);
ZEVO_EXPORT BOOL PlayM4_CloseStreamEx(LONG port);
ZEVO_EXPORT BOOL PlayM4_RigisterDrawFun(LONG port, VendorDrawCallback callback, void* user);
ZEVO_EXPORT BOOL PlayM4_Play(LONG port, HWND window);
ZEVO_EXPORT BOOL PlayM4_Stop(LONG port);
ZEVO_EXPORT BOOL PlayM4_Pause(LONG port, DWORD pause);
ZEVO_EXPORT BOOL PlayM4_Fast(LONG port);
ZEVO_EXPORT BOOL PlayM4_Slow(LONG port);
ZEVO_EXPORT BOOL PlayM4_ThrowBFrameNum(LONG port, DWORD count);
ZEVO_EXPORT BOOL PlayM4_InputData(LONG port, const BYTE* data, DWORD length);
ZEVO_EXPORT BOOL PlayM4_InputAudioData(LONG port, const BYTE* data, DWORD length);
ZEVO_EXPORT DWORD PlayM4_GetSpecialData(LONG port);
ZEVO_EXPORT BOOL PlayM4_OpenFile(LONG port, const char* path);
ZEVO_EXPORT BOOL PlayM4_CloseFile(LONG port);
ZEVO_EXPORT BOOL PlayM4_PlaySoundShare(LONG port);
ZEVO_EXPORT BOOL PlayM4_StopSoundShare(LONG port);
ZEVO_EXPORT DWORD PlayM4_GetFileTime(LONG port);
ZEVO_EXPORT DWORD PlayM4_GetPlayedTimeEx(LONG port);
ZEVO_EXPORT BOOL PlayM4_SetPlayedTimeEx(LONG port, DWORD ms);
ZEVO_EXPORT BOOL PlayM4_GetPictureSize(LONG port, LONG* width, LONG* height);
ZEVO_EXPORT BOOL PlayM4_GetBMP(LONG port, BYTE* buffer, DWORD size, DWORD* written);
ZEVO_EXPORT BOOL PlayM4_GetJPEG(LONG port, BYTE* buffer, DWORD size, DWORD* written);
ZEVO_EXPORT BOOL PlayM4_SetDisplayRegion(LONG port, DWORD region, const RECT* source, HWND window, BOOL enable);
ZEVO_EXPORT DWORD PlayM4_GetSourceBufferRemain(LONG port);
ZEVO_EXPORT BOOL PlayM4_ResetSourceBuffer(LONG port);
ZEVO_EXPORT DWORD PlayM4_GetLastError(LONG port);
}
