/*
 * Exports a C interface in which nearly every function passes its arguments to a PortCalls
 * function, together with the one port table that all of them share. A caller takes a port number
 * from PlayM4_GetPort, opens a stream or a file on it, plays it, and gives the number back with
 * PlayM4_FreePort. Arguments that the shared layer has no use for are left unnamed here and
 * dropped.
 */
#include "vendor/playctrl/PlayM4.h"

#include "vendor/playcore/PortCalls.h"

namespace {
// The table is built on the first call, so it does not depend on the order in which static objects
// of other sources are set up.
VendorPortTable& Ports() {
    static VendorPortTable table(true);
    return table;
}
}  // namespace

BOOL PlayM4_GetPort(LONG* port) { return PortCalls::GetPort(Ports(), port); }
BOOL PlayM4_FreePort(LONG port) { return PortCalls::FreePort(Ports(), port); }
BOOL PlayM4_SetStreamOpenMode(LONG port, DWORD mode) { return PortCalls::SetStreamOpenMode(Ports(), port, mode); }
// Of the header arguments nothing is read; only the buffer size goes on.
BOOL PlayM4_OpenStream(LONG port, const BYTE*, DWORD, DWORD bufferBytes) {
    return PortCalls::OpenStream(Ports(), port, bufferBytes);
}
// Opens the sound side of the port. Here the buffer size is dropped as well.
BOOL PlayM4_OpenStreamEx(LONG port, const BYTE*, DWORD, DWORD) { return PortCalls::OpenAudioStream(Ports(), port); }
BOOL PlayM4_CloseStream(LONG port) { return PortCalls::CloseStream(Ports(), port); }
BOOL PlayM4_CloseStreamEx(LONG port) { return PortCalls::CloseStream(Ports(), port); }
BOOL PlayM4_RigisterDrawFun(LONG port, VendorDrawCallback callback, void* user) {
    return PortCalls::RegisterDraw(Ports(), port, callback, user);
}
BOOL PlayM4_Play(LONG port, HWND window) { return PortCalls::Play(Ports(), port, window); }
BOOL PlayM4_Stop(LONG port) { return PortCalls::Stop(Ports(), port); }
BOOL PlayM4_Pause(LONG port, DWORD pause) { return PortCalls::Pause(Ports(), port, pause); }
BOOL PlayM4_Fast(LONG port) { return PortCalls::Fast(Ports(), port); }
BOOL PlayM4_Slow(LONG port) { return PortCalls::Slow(Ports(), port); }
// The decoder skips nothing: every picture is decoded at every speed.
BOOL PlayM4_ThrowBFrameNum(LONG port, DWORD) { return Ports().Find(port) ? TRUE : FALSE; }
BOOL PlayM4_InputData(LONG port, const BYTE* data, DWORD length) {
    return PortCalls::InputData(Ports(), port, data, length);
}
BOOL PlayM4_InputAudioData(LONG port, const BYTE* data, DWORD length) {
    return PortCalls::InputAudio(Ports(), port, data, length);
}
// The streams played here carry no device time.
DWORD PlayM4_GetSpecialData(LONG) { return kPlayM4NoSpecialData; }
BOOL PlayM4_OpenFile(LONG port, const char* path) { return PortCalls::OpenFile(Ports(), port, path); }
BOOL PlayM4_CloseFile(LONG port) { return PortCalls::CloseFile(Ports(), port); }
BOOL PlayM4_PlaySoundShare(LONG port) { return PortCalls::PlaySound(Ports(), port); }
BOOL PlayM4_StopSoundShare(LONG port) { return PortCalls::StopSound(Ports(), port); }
// This length is in seconds, while the played time below is in milliseconds: scale one of them
// before comparing.
DWORD PlayM4_GetFileTime(LONG port) { return PortCalls::FileTimeSeconds(Ports(), port); }
DWORD PlayM4_GetPlayedTimeEx(LONG port) { return PortCalls::PlayedTimeMs(Ports(), port); }
BOOL PlayM4_SetPlayedTimeEx(LONG port, DWORD ms) { return PortCalls::SetPlayedTimeMs(Ports(), port, ms); }
BOOL PlayM4_GetPictureSize(LONG port, LONG* width, LONG* height) {
    return PortCalls::PictureSize(Ports(), port, width, height);
}
// BMP and JPEG share one call; the flag after the port picks the format, false for BMP and true
// for JPEG.
BOOL PlayM4_GetBMP(LONG port, BYTE* buffer, DWORD size, DWORD* written) {
    return PortCalls::Picture(Ports(), port, false, buffer, size, written);
}
BOOL PlayM4_GetJPEG(LONG port, BYTE* buffer, DWORD size, DWORD* written) {
    return PortCalls::Picture(Ports(), port, true, buffer, size, written);
}
BOOL PlayM4_SetDisplayRegion(LONG port, DWORD region, const RECT* source, HWND window, BOOL enable) {
    return PortCalls::SetDisplayRegion(Ports(), port, region, source, window, enable);
}
DWORD PlayM4_GetSourceBufferRemain(LONG port) { return PortCalls::SourceBufferRemain(Ports(), port); }
BOOL PlayM4_ResetSourceBuffer(LONG port) { return PortCalls::ResetSourceBuffer(Ports(), port); }
// The port is not looked at: the error is asked of the table as a whole.
DWORD PlayM4_GetLastError(LONG) { return DWORD(Ports().LastError()); }
