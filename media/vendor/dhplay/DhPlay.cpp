/*
 * Turns the play library's C calls into calls on one port table that the whole file shares. Apart
 * from the last-error query, each export hands the table, the port number and its own arguments to
 * a PortCalls function and returns what that gives back. The exports keep no state themselves:
 * what one call leaves for the next, such as an open stream, has to be reached through the table
 * by port number.
 */
#include "vendor/dhplay/DhPlay.h"

#include "vendor/playcore/PortCalls.h"

namespace {
// Built on the first call, which C++ makes safe when several threads arrive together, and then
// used by every export here. The h264play library has its own table in the same way, so a port
// number from one library means nothing in the other.
VendorPortTable& Ports() {
    static VendorPortTable table(false);
    return table;
}
}  // namespace

BOOL PLAY_OpenFile(LONG port, const char* path) { return PortCalls::OpenFile(Ports(), port, path); }
BOOL PLAY_CloseFile(LONG port) { return PortCalls::CloseFile(Ports(), port); }
BOOL PLAY_Play(LONG port, HWND window) { return PortCalls::Play(Ports(), port, window); }
BOOL PLAY_Stop(LONG port) { return PortCalls::Stop(Ports(), port); }
BOOL PLAY_Pause(LONG port, DWORD pause) { return PortCalls::Pause(Ports(), port, pause); }
BOOL PLAY_Fast(LONG port) { return PortCalls::Fast(Ports(), port); }
BOOL PLAY_Slow(LONG port) { return PortCalls::Slow(Ports(), port); }
// The header and its length are accepted but not used; just the buffer size goes on.
BOOL PLAY_OpenStream(LONG port, const BYTE*, DWORD, DWORD buffer) {
    return PortCalls::OpenStream(Ports(), port, buffer);
}
BOOL PLAY_InputData(LONG port, const BYTE* data, DWORD length) {
    return PortCalls::InputData(Ports(), port, data, length);
}
BOOL PLAY_CloseStream(LONG port) { return PortCalls::CloseStream(Ports(), port); }
// In seconds, while the played time and the seek below use milliseconds: a 90-second file gives 90
// here, but its end is at 90000 there.
DWORD PLAY_GetFileTime(LONG port) { return PortCalls::FileTimeSeconds(Ports(), port); }
DWORD PLAY_GetPlayedTime(LONG port) { return PortCalls::PlayedTimeMs(Ports(), port); }
BOOL PLAY_SetPlayedTime(LONG port, DWORD ms) { return PortCalls::SetPlayedTimeMs(Ports(), port, ms); }
BOOL PLAY_SetStreamOpenMode(LONG port, DWORD mode) { return PortCalls::SetStreamOpenMode(Ports(), port, mode); }
// The port is ignored, because the table is asked without one: after a failure on port 5, asking
// about port 3 gives the same answer.
DWORD PLAY_GetLastError(LONG) { return DWORD(Ports().LastError()); }
BOOL PLAY_GetPictureSize(LONG port, LONG* width, LONG* height) {
    return PortCalls::PictureSize(Ports(), port, width, height);
}
BOOL PLAY_PlaySound(LONG port) { return PortCalls::PlaySound(Ports(), port); }
BOOL PLAY_StopSound(LONG port) { return PortCalls::StopSound(Ports(), port); }
DWORD PLAY_GetSourceBufferRemain(LONG port) { return PortCalls::SourceBufferRemain(Ports(), port); }
BOOL PLAY_ResetSourceBuffer(LONG port) { return PortCalls::ResetSourceBuffer(Ports(), port); }
BOOL PLAY_SetDisplayRegion(LONG port, DWORD region, const RECT* source, HWND window, BOOL enable) {
    return PortCalls::SetDisplayRegion(Ports(), port, region, source, window, enable);
}
BOOL PLAY_OpenAudioStream(LONG port, const BYTE*, DWORD, DWORD) { return PortCalls::OpenAudioStream(Ports(), port); }
// Uses the same PortCalls function as PLAY_CloseStream, so a change to that function affects both
// exports.
BOOL PLAY_CloseAudioStream(LONG port) { return PortCalls::CloseStream(Ports(), port); }
BOOL PLAY_InputAudioData(LONG port, const BYTE* data, DWORD length) {
    return PortCalls::InputAudio(Ports(), port, data, length);
}
BOOL PLAY_RigisterDrawFun(LONG port, VendorDrawCallback callback, void* user) {
    return PortCalls::RegisterDraw(Ports(), port, callback, user);
}
// Elementary streams carry no device time: every query fails.
BOOL PLAY_QueryInfo(LONG, LONG, char*, LONG, LONG*) { return PortCalls::Unsupported(Ports()); }
BOOL PLAY_GetFreePort(LONG* port) { return PortCalls::GetPort(Ports(), port); }
BOOL PLAY_ReleasePort(LONG port) { return PortCalls::FreePort(Ports(), port); }
// Just type 1 sets the flag; 0, 2 or another value passes false and is not refused here.
BOOL PLAY_CatchPicEx(LONG port, const char* path, LONG type) {
    return PortCalls::PictureToFile(Ports(), port, path, type == 1, -1);
}
