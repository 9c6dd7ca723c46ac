/*
 * Declares the C interface of a player addressed by port numbers. H264_PLAY_GetPort supplies a
 * number, one of the open functions attaches a file or a stream to it, the playing, sound and
 * picture functions act on it, and H264_PLAY_FreePort gives it back. The functions are close to
 * those of dhplay, but the ordinals differ from H264_PLAY_OpenFile on, so the two lists cannot
 * stand in for each other.
 */
#pragma once
// H264Play: the stand-in of the DVR maker's play library beneath
// ZevoPlayCtrlXMT. The adapter binds 27 functions by ordinal; here each has a
// name (the ordinal in its comment). It plays H.264 and H.265 elementary
// streams and files and G.711 sound. Functions return non-zero for success.
#include "common/WinTypes.h"
#include "common/ZevoExport.h"
#include "vendor/playcore/CVendorPort.h"

extern "C" {
ZEVO_EXPORT BOOL H264_PLAY_OpenFile(LONG port, const char* path);                                  // 1
ZEVO_EXPORT BOOL H264_PLAY_CloseFile(LONG port);                                                   // 2
ZEVO_EXPORT BOOL H264_PLAY_Play(LONG port, HWND window);                                           // 3
ZEVO_EXPORT BOOL H264_PLAY_Stop(LONG port);                                                        // 4
ZEVO_EXPORT BOOL H264_PLAY_Pause(LONG port, DWORD pause);                                          // 5
ZEVO_EXPORT BOOL H264_PLAY_Fast(LONG port);                                                        // 6
ZEVO_EXPORT BOOL H264_PLAY_Slow(LONG port);                                                        // 7
// Only port and buffer have an effect; header and length are there for the signature.
ZEVO_EXPORT BOOL H264_PLAY_OpenStream(LONG port, const BYTE* header, DWORD length, DWORD buffer);  // 17
ZEVO_EXPORT BOOL H264_PLAY_InputData(LONG port, const BYTE* data, DWORD length);                   // 18
ZEVO_EXPORT BOOL H264_PLAY_CloseStream(LONG port);                                                 // 19
// The result is a length in seconds and not a success flag.
ZEVO_EXPORT DWORD H264_PLAY_GetFileTime(LONG port);                                                // 21
// Milliseconds, so 2500 here lies between seconds 2 and 3 of the file time above.
ZEVO_EXPORT DWORD H264_PLAY_GetPlayedTime(LONG port);                                              // 30
ZEVO_EXPORT BOOL H264_PLAY_SetPlayedTime(LONG port, DWORD ms);                                     // 31
ZEVO_EXPORT BOOL H264_PLAY_SetStreamOpenMode(LONG port, DWORD mode);                               // 33
// One answer for the library, whichever port is named.
ZEVO_EXPORT DWORD H264_PLAY_GetLastError(LONG port);                                               // 35
ZEVO_EXPORT BOOL H264_PLAY_GetPictureSize(LONG port, LONG* width, LONG* height);                   // 38
ZEVO_EXPORT BOOL H264_PLAY_PlaySound(LONG port);                                                   // 40
ZEVO_EXPORT BOOL H264_PLAY_StopSound(LONG port);                                                   // 41
ZEVO_EXPORT DWORD H264_PLAY_GetSourceBufferRemain(LONG port);                                      // 46
ZEVO_EXPORT BOOL H264_PLAY_ResetSourceBuffer(LONG port);                                           // 47
ZEVO_EXPORT BOOL H264_PLAY_SetDisplayRegion(LONG port, DWORD region, const RECT* source, HWND window,
                                            BOOL enable);                                        // 61
// Needs no opening call of its own for sound, unlike dhplay, which has a pair to open and close an
// audio stream.
ZEVO_EXPORT BOOL H264_PLAY_InputAudioData(LONG port, const BYTE* data, DWORD length);            // 66
// The user pointer is handed on together with the callback, so a caller should keep what it points
// to alive while the callback is registered.
ZEVO_EXPORT BOOL H264_PLAY_RigisterDrawFun(LONG port, VendorDrawCallback callback, void* user);  // 67
ZEVO_EXPORT BOOL H264_PLAY_CatchPic(LONG port, const char* path);                                // 82
// The number is written through the pointer, and it is valid for this library's functions only.
ZEVO_EXPORT BOOL H264_PLAY_GetPort(LONG* port);                                                  // 90
ZEVO_EXPORT BOOL H264_PLAY_FreePort(LONG port);                                                  // 91
// Gives 0 for every port, even one that was never opened, so 0 says nothing about success or
// failure.
ZEVO_EXPORT DWORD H264_PLAY_GetStreamTime(LONG port);                                            // 95
}
