/*
 * Declares a C interface in which a port number stands for one player. A caller gets a number from
 * PLAY_GetFreePort, opens a file, a stream or an audio stream on it, plays and controls it through
 * the same number, and gives the number back with PLAY_ReleasePort. Data for a stream is pushed in
 * by the caller, while a file is named by its path. The ordinals in the comments have no effect on
 * compilation, so the export numbering has to be kept in step with them separately.
 */
#pragma once
// dhplay: the stand-in of the DVR maker's play library beneath
// ZevoPlayCtrlDAH. The adapter binds 29 functions by ordinal; here each has a
// name (the ordinal in its comment). It plays H.264 and H.265 elementary
// streams and files and G.711 sound. Functions return non-zero for success.
#include "common/WinTypes.h"
#include "common/ZevoExport.h"
#include "vendor/playcore/CVendorPort.h"

// Query types of PLAY_QueryInfo.
constexpr LONG kDhPlayQueryTime = 1;  // six i32: year, month, day, hour, minute, second

extern "C" {
ZEVO_EXPORT BOOL PLAY_OpenFile(LONG port, const char* path);                                  // 3
ZEVO_EXPORT BOOL PLAY_CloseFile(LONG port);                                                   // 4
ZEVO_EXPORT BOOL PLAY_Play(LONG port, HWND window);                                           // 5
ZEVO_EXPORT BOOL PLAY_Stop(LONG port);                                                        // 6
ZEVO_EXPORT BOOL PLAY_Pause(LONG port, DWORD pause);                                          // 7
ZEVO_EXPORT BOOL PLAY_Fast(LONG port);                                                        // 8
ZEVO_EXPORT BOOL PLAY_Slow(LONG port);                                                        // 9
// The implementation reads neither header nor length, so the stream's own data must carry what the
// decoder needs.
ZEVO_EXPORT BOOL PLAY_OpenStream(LONG port, const BYTE* header, DWORD length, DWORD buffer);  // 17
ZEVO_EXPORT BOOL PLAY_InputData(LONG port, const BYTE* data, DWORD length);                   // 18
ZEVO_EXPORT BOOL PLAY_CloseStream(LONG port);                                                 // 19
// Whole seconds, unlike the two time functions below: multiply by 1000 before comparing with a
// played time.
ZEVO_EXPORT DWORD PLAY_GetFileTime(LONG port);                                                // 21
ZEVO_EXPORT DWORD PLAY_GetPlayedTime(LONG port);                                              // 31
// Takes the same unit that PLAY_GetPlayedTime returns, so 1500 means one and a half seconds.
ZEVO_EXPORT BOOL PLAY_SetPlayedTime(LONG port, DWORD ms);                                     // 32
ZEVO_EXPORT BOOL PLAY_SetStreamOpenMode(LONG port, DWORD mode);                               // 34
// The result does not depend on the port passed.
ZEVO_EXPORT DWORD PLAY_GetLastError(LONG port);                                               // 37
ZEVO_EXPORT BOOL PLAY_GetPictureSize(LONG port, LONG* width, LONG* height);                   // 40
ZEVO_EXPORT BOOL PLAY_PlaySound(LONG port);                                                   // 42
ZEVO_EXPORT BOOL PLAY_StopSound(LONG port);                                                   // 43
ZEVO_EXPORT DWORD PLAY_GetSourceBufferRemain(LONG port);                                      // 49
ZEVO_EXPORT BOOL PLAY_ResetSourceBuffer(LONG port);                                           // 50
ZEVO_EXPORT BOOL PLAY_SetDisplayRegion(LONG port, DWORD region, const RECT* source, HWND window,
                                       BOOL enable);                                               // 70
// Only the port matters to the implementation; the other three arguments keep the signature and
// are not read.
ZEVO_EXPORT BOOL PLAY_OpenAudioStream(LONG port, const BYTE* header, DWORD length, DWORD buffer);  // 75
ZEVO_EXPORT BOOL PLAY_CloseAudioStream(LONG port);                                                 // 76
ZEVO_EXPORT BOOL PLAY_InputAudioData(LONG port, const BYTE* data, DWORD length);                   // 78
// With C linkage this spelling is the exported symbol itself, so the declaration and the
// definition must keep it alike.
ZEVO_EXPORT BOOL PLAY_RigisterDrawFun(LONG port, VendorDrawCallback callback, void* user);         // 79
// Nothing is stored in buffer or written, so a caller must look at the result before reading
// either.
ZEVO_EXPORT BOOL PLAY_QueryInfo(LONG port, LONG type, char* buffer, LONG size, LONG* written);     // 101
// The number comes back through the pointer; the result tells just whether there is one.
ZEVO_EXPORT BOOL PLAY_GetFreePort(LONG* port);                                                     // 111
ZEVO_EXPORT BOOL PLAY_ReleasePort(LONG port);                                                      // 112
// Type 1 chooses one picture format and all other values the other.
ZEVO_EXPORT BOOL PLAY_CatchPicEx(LONG port, const char* path, LONG type);                          // 116
}
