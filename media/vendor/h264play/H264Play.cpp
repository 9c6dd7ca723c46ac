/*
 * Gives the play library's exports their behaviour by forwarding them to PortCalls with a port
 * table private to this file. Two exports do without PortCalls: the last error is read straight
 * from the table, and the stream time is a constant. The rest differ from their PortCalls
 * functions just in arguments dropped or fixed here, so playback behaviour is changed there and
 * not in this file.
 */
#include "vendor/h264play/H264Play.h"

#include "vendor/playcore/PortCalls.h"

namespace {
// A function-local static, so the table is made when the first export needs it and not while the
// library loads. It must stay a single object: a port number handed out by H264_PLAY_GetPort is
// looked up here by all later calls.
VendorPortTable& Ports() {
    static VendorPortTable table(false);
    return table;
}
}  // namespace

BOOL H264_PLAY_OpenFile(LONG port, const char* path) { return PortCalls::OpenFile(Ports(), port, path); }
BOOL H264_PLAY_CloseFile(LONG port) { return PortCalls::CloseFile(Ports(), port); }
BOOL H264_PLAY_Play(LONG port, HWND window) { return PortCalls::Play(Ports(), port, window); }
BOOL H264_PLAY_Stop(LONG port) { return PortCalls::Stop(Ports(), port); }
BOOL H264_PLAY_Pause(LONG port, DWORD pause) { return PortCalls::Pause(Ports(), port, pause); }
BOOL H264_PLAY_Fast(LONG port) { return PortCalls::Fast(Ports(), port); }
BOOL H264_PLAY_Slow(LONG port) { return PortCalls::Slow(Ports(), port); }
// Drops the header and its length; the buffer size is the one setting passed on.
BOOL H264_PLAY_OpenStream(LONG port, const BYTE*, DWORD, DWORD buffer) {
    return PortCalls::OpenStream(Ports(), port, buffer);
}
BOOL H264_PLAY_InputData(LONG port, const BYTE* data, DWORD length) {
    return PortCalls::InputData(Ports(), port, data, length);
}
BOOL H264_PLAY_CloseStream(LONG port) { return PortCalls::CloseStream(Ports(), port); }
DWORD H264_PLAY_GetFileTime(LONG port) { return PortCalls::FileTimeSeconds(Ports(), port); }
DWORD H264_PLAY_GetPlayedTime(LONG port) { return PortCalls::PlayedTimeMs(Ports(), port); }
// Milliseconds, matching H264_PLAY_GetPlayedTime but not H264_PLAY_GetFileTime, which is in
// seconds.
BOOL H264_PLAY_SetPlayedTime(LONG port, DWORD ms) { return PortCalls::SetPlayedTimeMs(Ports(), port, ms); }
BOOL H264_PLAY_SetStreamOpenMode(LONG port, DWORD mode) { return PortCalls::SetStreamOpenMode(Ports(), port, mode); }
// Takes no notice of the port: the answer comes from the table as a whole.
DWORD H264_PLAY_GetLastError(LONG) { return DWORD(Ports().LastError()); }
BOOL H264_PLAY_GetPictureSize(LONG port, LONG* width, LONG* height) {
    return PortCalls::PictureSize(Ports(), port, width, height);
}
BOOL H264_PLAY_PlaySound(LONG port) { return PortCalls::PlaySound(Ports(), port); }
BOOL H264_PLAY_StopSound(LONG port) { return PortCalls::StopSound(Ports(), port); }
DWORD H264_PLAY_GetSourceBufferRemain(LONG port) { return PortCalls::SourceBufferRemain(Ports(), port); }
BOOL H264_PLAY_ResetSourceBuffer(LONG port) { return PortCalls::ResetSourceBuffer(Ports(), port); }
BOOL H264_PLAY_SetDisplayRegion(LONG port, DWORD region, const RECT* source, HWND window, BOOL enable) {
    return PortCalls::SetDisplayRegion(Ports(), port, region, source, window, enable);
}
// This library has no export to open an audio stream, so sound is sent to the same port number as
// the picture data.
BOOL H264_PLAY_InputAudioData(LONG port, const BYTE* data, DWORD length) {
    return PortCalls::InputAudio(Ports(), port, data, length);
}
BOOL H264_PLAY_RigisterDrawFun(LONG port, VendorDrawCallback callback, void* user) {
    return PortCalls::RegisterDraw(Ports(), port, callback, user);
}
// The caller cannot choose a format, so the flag that PLAY_CatchPicEx in dhplay sets for type 1 is
// always false here.
BOOL H264_PLAY_CatchPic(LONG port, const char* path) {
    return PortCalls::PictureToFile(Ports(), port, path, false, -1);
}
BOOL H264_PLAY_GetPort(LONG* port) { return PortCalls::GetPort(Ports(), port); }
BOOL H264_PLAY_FreePort(LONG port) { return PortCalls::FreePort(Ports(), port); }
// Elementary streams carry no device time: 0 means none.
DWORD H264_PLAY_GetStreamTime(LONG) { return 0; }
