/*
 * Turns calls that name a port by number into calls on the port object: each looks the port up,
 * forwards the arguments and reports the outcome as TRUE or FALSE plus the table's last error. The
 * shared pointer held during a call keeps the port alive if another thread frees its number. The
 * last error belongs to the whole table, so a later call on another port overwrites it. Calls that
 * return a time or a count give 0 for an unknown port, and leave the last error as it was when the
 * port exists.
 */
#include "vendor/playcore/PortCalls.h"

#include <string>

#include "vendor/playcore/ReplaceFile.h"

namespace PortCalls {
namespace {
// The port, or null with the port error set.
std::shared_ptr<CVendorPort> Port(VendorPortTable& table, LONG port) {
    std::shared_ptr<CVendorPort> found = table.Find(port);
    if (!found) table.SetLastError(kVendorErrorPort);
    return found;
}

// Success resets the last error, so an old failure does not outlive a later good call. Without a
// code of its own, a refusal by the port is reported as a call made in the wrong order.
BOOL Result(VendorPortTable& table, bool ok, int32_t error = kVendorErrorOrder) {
    table.SetLastError(ok ? kVendorErrorNone : error);
    return ok ? TRUE : FALSE;
}
}  // namespace

BOOL GetPort(VendorPortTable& table, LONG* port) {
    // Checked before Allocate, because a port taken without a place to store its number could not
    // be given back.
    if (port == nullptr) return Result(table, false, kVendorErrorArgument);
    *port = table.Allocate();
    // With all ports taken Allocate gives -1, which the caller finds in `port` beside the port
    // error.
    return Result(table, *port >= 0, kVendorErrorPort);
}

// Freeing the same number twice fails the second time with the port error, unless it was handed
// out again in between.
BOOL FreePort(VendorPortTable& table, LONG port) { return Result(table, table.Free(port), kVendorErrorPort); }

BOOL SetStreamOpenMode(VendorPortTable& table, LONG port, DWORD mode) {
    auto p = Port(table, port);
    // Modes 0 and 1 are both accepted and change nothing in the port; 2 and above give the
    // argument error.
    return p ? Result(table, mode <= 1, kVendorErrorArgument) : FALSE;
}

BOOL OpenStream(VendorPortTable& table, LONG port, DWORD bufferBytes) {
    auto p = Port(table, port);
    return p ? Result(table, p->OpenStream(bufferBytes)) : FALSE;
}

BOOL OpenAudioStream(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    return p ? Result(table, p->OpenAudio()) : FALSE;
}

BOOL CloseStream(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    if (!p) return FALSE;
    // The mode is read before closing, since the result tells whether there was a stream to close.
    // A port playing a file is left alone and the call fails with the order error.
    bool open = p->OpenMode() == CVendorPort::Mode::Stream || p->OpenMode() == CVendorPort::Mode::Audio;
    if (open) p->CloseAll();
    return Result(table, open);
}

BOOL OpenFile(VendorPortTable& table, LONG port, const char* path) {
    auto p = Port(table, port);
    if (!p) return FALSE;
    if (path == nullptr) return Result(table, false, kVendorErrorArgument);
    return Result(table, p->OpenFile(path), kVendorErrorFile);
}

BOOL CloseFile(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    if (!p) return FALSE;
    // The counterpart of CloseStream: only a port in file mode is closed, so a stream cannot be
    // ended through this call.
    bool open = p->OpenMode() == CVendorPort::Mode::File;
    if (open) p->CloseAll();
    return Result(table, open);
}

BOOL RegisterDraw(VendorPortTable& table, LONG port, VendorDrawCallback callback, void* user) {
    auto p = Port(table, port);
    if (!p) return FALSE;
    p->SetDrawCallback(callback, user);
    return Result(table, true);
}

BOOL Play(VendorPortTable& table, LONG port, HWND window) {
    auto p = Port(table, port);
    return p ? Result(table, p->Play(window)) : FALSE;
}

BOOL Stop(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    if (!p) return FALSE;
    // Stop reports nothing back, so the call succeeds for every existing port, playing or not.
    p->Stop();
    return Result(table, true);
}

BOOL Pause(VendorPortTable& table, LONG port, DWORD pause) {
    auto p = Port(table, port);
    return p ? Result(table, p->Pause(pause != 0)) : FALSE;
}

BOOL Fast(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    return p ? Result(table, p->Fast()) : FALSE;
}

BOOL Slow(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    return p ? Result(table, p->Slow()) : FALSE;
}

BOOL InputData(VendorPortTable& table, LONG port, const BYTE* data, DWORD length) {
    auto p = Port(table, port);
    return p ? Result(table, p->InputData(data, length)) : FALSE;
}

BOOL InputAudio(VendorPortTable& table, LONG port, const BYTE* data, DWORD length) {
    auto p = Port(table, port);
    return p ? Result(table, p->InputAudio(data, length)) : FALSE;
}

BOOL PlaySound(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    return p ? Result(table, p->SoundOn()) : FALSE;
}

BOOL StopSound(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    return p ? Result(table, p->SoundOff()) : FALSE;
}

DWORD FileTimeSeconds(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    // Rounded down to whole seconds: 1999 ms gives 1, and a file shorter than a second gives 0.
    return p ? p->FileTimeMs() / 1000 : 0;
}

DWORD PlayedTimeMs(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    return p ? p->PlayedTimeMs() : 0;
}

BOOL SetPlayedTimeMs(VendorPortTable& table, LONG port, DWORD ms) {
    auto p = Port(table, port);
    return p ? Result(table, p->Seek(ms)) : FALSE;
}

BOOL PictureSize(VendorPortTable& table, LONG port, LONG* width, LONG* height) {
    auto p = Port(table, port);
    return p ? Result(table, p->PictureSize(width, height), kVendorErrorNoPicture) : FALSE;
}

BOOL Picture(VendorPortTable& table, LONG port, bool jpeg, BYTE* buffer, DWORD size, DWORD* written) {
    auto p = Port(table, port);
    if (!p) return FALSE;
    if (buffer == nullptr || written == nullptr) return Result(table, false, kVendorErrorArgument);
    // The encoded size is known only after encoding, so the picture is made in a buffer of its own
    // first. On failure neither `buffer` nor `written` is touched; a buffer of exactly the encoded
    // size is enough.
    std::vector<uint8_t> picture = p->Picture(jpeg);
    if (picture.empty()) return Result(table, false, kVendorErrorNoPicture);
    if (picture.size() > size) return Result(table, false, kVendorErrorBuffer);
    std::copy(picture.begin(), picture.end(), buffer);
    *written = DWORD(picture.size());
    return Result(table, true);
}

BOOL PictureToFile(VendorPortTable& table, LONG port, const char* path, bool jpeg, int quality) {
    auto p = Port(table, port);
    if (!p) return FALSE;
    if (path == nullptr || path[0] == '\0') return Result(table, false, kVendorErrorArgument);
    // Encoding comes before any file work, so a port with no picture leaves an existing file at
    // `path` as it was.
    std::vector<uint8_t> picture = p->Picture(jpeg, quality);
    if (picture.empty()) return Result(table, false, kVendorErrorNoPicture);
    return Result(table, ReplaceFileWith(path, picture.data(), picture.size()), kVendorErrorFile);
}

BOOL SetDisplayRegion(VendorPortTable& table, LONG port, DWORD region, const RECT* source, HWND window, BOOL enable) {
    auto p = Port(table, port);
    return p ? Result(table, p->SetRegion(int32_t(region), source, window, enable != 0)) : FALSE;
}

DWORD SourceBufferRemain(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    return p ? DWORD(p->BufferedFrames()) : 0;
}

BOOL ResetSourceBuffer(VendorPortTable& table, LONG port) {
    auto p = Port(table, port);
    return p ? Result(table, p->ResetSourceBuffer()) : FALSE;
}

// Needs no port number: the error is the unsupported one whether or not the caller's port exists.
BOOL Unsupported(VendorPortTable& table) { return Result(table, false, kVendorErrorUnsupported); }
}  // namespace PortCalls
