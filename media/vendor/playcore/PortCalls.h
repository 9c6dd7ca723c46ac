#pragma once
// The calls that the port-based stand-in libraries (PlayCtrl, H264Play,
// dhplay) share, over a library's port table. Each returns TRUE (1) for
// success and FALSE (0) for failure, setting the library's last error.
#include <cstdint>

#include "common/WinTypes.h"
#include "vendor/playcore/VendorPortTable.h"

// Last-error codes of the stand-in libraries.
constexpr int32_t kVendorErrorNone = 0;
constexpr int32_t kVendorErrorPort = 2;         // no such port
constexpr int32_t kVendorErrorOrder = 3;        // the port is not open as the call needs
constexpr int32_t kVendorErrorArgument = 4;     // missing or bad argument
constexpr int32_t kVendorErrorNoPicture = 5;    // nothing decoded yet
constexpr int32_t kVendorErrorBuffer = 6;       // the caller's buffer is too small
constexpr int32_t kVendorErrorFile = 7;         // the file cannot be read or written
constexpr int32_t kVendorErrorUnsupported = 8;  // the stand-in has no counterpart

namespace PortCalls {
BOOL GetPort(VendorPortTable& table, LONG* port);
BOOL FreePort(VendorPortTable& table, LONG port);
BOOL SetStreamOpenMode(VendorPortTable& table, LONG port, DWORD mode);
BOOL OpenStream(VendorPortTable& table, LONG port, DWORD bufferBytes);
BOOL OpenAudioStream(VendorPortTable& table, LONG port);
BOOL CloseStream(VendorPortTable& table, LONG port);
BOOL OpenFile(VendorPortTable& table, LONG port, const char* path);
BOOL CloseFile(VendorPortTable& table, LONG port);
BOOL RegisterDraw(VendorPortTable& table, LONG port, VendorDrawCallback callback, void* user);
BOOL Play(VendorPortTable& table, LONG port, HWND window);
BOOL Stop(VendorPortTable& table, LONG port);
BOOL Pause(VendorPortTable& table, LONG port, DWORD pause);
BOOL Fast(VendorPortTable& table, LONG port);
BOOL Slow(VendorPortTable& table, LONG port);
BOOL InputData(VendorPortTable& table, LONG port, const BYTE* data, DWORD length);
BOOL InputAudio(VendorPortTable& table, LONG port, const BYTE* data, DWORD length);
BOOL PlaySound(VendorPortTable& table, LONG port);
BOOL StopSound(VendorPortTable& table, LONG port);
DWORD FileTimeSeconds(VendorPortTable& table, LONG port);
DWORD PlayedTimeMs(VendorPortTable& table, LONG port);
BOOL SetPlayedTimeMs(VendorPortTable& table, LONG port, DWORD ms);
BOOL PictureSize(VendorPortTable& table, LONG port, LONG* width, LONG* height);
// The picture encoded into the caller's buffer; `written` gets its size.
BOOL Picture(VendorPortTable& table, LONG port, bool jpeg, BYTE* buffer, DWORD size, DWORD* written);
// The picture written to a file (through a temporary name).
BOOL PictureToFile(VendorPortTable& table, LONG port, const char* path, bool jpeg, int quality);
BOOL SetDisplayRegion(VendorPortTable& table, LONG port, DWORD region, const RECT* source, HWND window, BOOL enable);
DWORD SourceBufferRemain(VendorPortTable& table, LONG port);
BOOL ResetSourceBuffer(VendorPortTable& table, LONG port);
// A call the stand-in cannot serve: the library's failure.
BOOL Unsupported(VendorPortTable& table);
}  // namespace PortCalls
