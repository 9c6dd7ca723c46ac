/*
 * Implements a handle-based player on top of a table of numbered ports. Opening allocates a port,
 * opens the stream or file on it and returns the port number disguised as a handle; later calls
 * turn the handle back into a port, call it directly and translate its true or false into an error
 * code. Closing frees the port, after which its handle is refused until the number is given out
 * again. An unknown handle is reported before the other arguments are checked.
 */
#include "vendor/hbplay/HBPlaySdk.h"

#include "vendor/playcore/ReplaceFile.h"
#include "vendor/playcore/VendorPortTable.h"

namespace {
// The one table behind all handles; handles hold just a number, so they make sense with this table
// alone.
VendorPortTable& Ports() {
    static VendorPortTable table(false);
    return table;
}

// A handle is its port number plus one, so no handle is null.
HbPlayHandle HandleOf(int32_t port) { return reinterpret_cast<HbPlayHandle>(intptr_t(port) + 1); }
// Undoes HandleOf: handle 1 is port 0. Null would become -1, which is why Port turns it away
// first.
int32_t PortOf(HbPlayHandle handle) { return int32_t(reinterpret_cast<intptr_t>(handle) - 1); }

// Returns a shared reference, so a port closed by another thread during a call stays alive until
// that call lets go of it. The result is empty for a null handle, and callers test it before use.
std::shared_ptr<CVendorPort> Port(HbPlayHandle handle) {
    if (handle == nullptr) return nullptr;
    return Ports().Find(PortOf(handle));
}

// The caller picks the error code, because the port's own answer is just true or false.
int32_t Result(bool ok, int32_t error) { return ok ? kHbOk : error; }

// Shared by both open functions, which pass the step that differs as a callable. The handle is
// written on success alone, so after an error the caller's variable is unchanged. Running out of
// ports and failing to open give the same code.
template <class Open>
int32_t OpenHandle(HbPlayHandle* handle, Open open) {
    if (handle == nullptr) return kHbErrorArgument;
    int32_t number = Ports().Allocate();
    if (number < 0) return kHbErrorOpen;
    if (!open(*Ports().Find(number))) {
        // Without this, each failed open would use up a port that no handle could ever free.
        Ports().Free(number);
        return kHbErrorOpen;
    }
    *handle = HandleOf(number);
    return kHbOk;
}

// Gets the whole picture before touching the file, so when there is none, a file already at the
// path stays as it was.
int32_t Snapshot(HbPlayHandle handle, const char* path, bool jpeg, int quality) {
    auto port = Port(handle);
    if (!port) return kHbErrorHandle;
    if (path == nullptr || path[0] == '\0') return kHbErrorArgument;
    std::vector<uint8_t> picture = port->Picture(jpeg, quality);
    if (picture.empty()) return kHbErrorNoPicture;
    return Result(ReplaceFileWith(path, picture.data(), picture.size()), kHbErrorFile);
}
}  // namespace

// The header is not used, and 0 is passed as there is no argument for it in this interface.
int32_t HB_PLAY2_OpenStream(HbPlayHandle* handle, const BYTE*, DWORD) {
    return OpenHandle(handle, [](CVendorPort& port) { return port.OpenStream(0); });
}

int32_t HB_PLAY2_OpenFileA(HbPlayHandle* handle, const char* path) {
    // Checked before OpenHandle so that a null path does not take a port from the table.
    if (path == nullptr) return kHbErrorArgument;
    return OpenHandle(handle, [path](CVendorPort& port) { return port.OpenFile(path); });
}

int32_t HB_PLAY2_Close(HbPlayHandle handle) {
    if (!Port(handle)) return kHbErrorHandle;
    // Free can still refuse after the check above, for instance when another thread closed the
    // handle in between; both cases give the same code.
    return Result(Ports().Free(PortOf(handle)), kHbErrorHandle);
}

// Takes no window from the caller: windows are set with HB_PLAY2_AddViewport, where number 0 is
// the play window.
int32_t HB_PLAY2_Play(HbPlayHandle handle) {
    auto port = Port(handle);
    return port ? Result(port->Play(nullptr, true), kHbErrorOpen) : kHbErrorHandle;
}

// Succeeds for any open handle, whether or not it was playing.
int32_t HB_PLAY2_Stop(HbPlayHandle handle) {
    auto port = Port(handle);
    if (!port) return kHbErrorHandle;
    port->Stop();
    return kHbOk;
}

int32_t HB_PLAY2_Pause(HbPlayHandle handle) {
    auto port = Port(handle);
    // Passes true each time, so a second call does not lift the pause.
    return port ? Result(port->Pause(true), kHbErrorOpen) : kHbErrorHandle;
}

int32_t HB_PLAY2_InputData(HbPlayHandle handle, const BYTE* data, DWORD length) {
    auto port = Port(handle);
    return port ? Result(port->InputData(data, length), kHbErrorArgument) : kHbErrorHandle;
}

int32_t HB_PLAY2_AddViewport(HbPlayHandle handle, const HbViewport* viewport) {
    auto port = Port(handle);
    if (!port) return kHbErrorHandle;
    // The size field must be exactly 56, which catches callers built with another layout before
    // the other fields are trusted.
    if (viewport == nullptr || viewport->size != sizeof(HbViewport)) return kHbErrorArgument;
    RECT source{viewport->left, viewport->top, viewport->right, viewport->bottom};
    // Four zeros become a null region, meaning the whole picture; 0, 0, 352, 288 is passed as a
    // rectangle. The rectangle is a local, so SetRegion must not keep its address after returning.
    bool whole = source.left == 0 && source.top == 0 && source.right == 0 && source.bottom == 0;
    return Result(port->SetRegion(int32_t(viewport->number), whole ? nullptr : &source, viewport->window, true),
                  kHbErrorArgument);
}

int32_t HB_PLAY2_RemoveViewport(HbPlayHandle handle, DWORD number) {
    auto port = Port(handle);
    // The same call that adds a viewport, with its last argument false to take the number away.
    return port ? Result(port->SetRegion(int32_t(number), nullptr, nullptr, false), kHbErrorArgument) : kHbErrorHandle;
}

int32_t HB_PLAY2_GetEnableFlag(HbPlayHandle handle, DWORD* flags) {
    auto port = Port(handle);
    if (!port) return kHbErrorHandle;
    if (flags == nullptr) return kHbErrorArgument;
    *flags = port->SoundEnabled() ? kHbEnableSound : 0;
    return kHbOk;
}

int32_t HB_PLAY2_SetEnableFlag(HbPlayHandle handle, DWORD flags) {
    auto port = Port(handle);
    if (!port) return kHbErrorHandle;
    // Looks at the sound bit alone: 0x2001 turns sound on, while 0 and 0x0001 turn it off.
    return Result((flags & kHbEnableSound) ? port->SoundOn() : port->SoundOff(), kHbErrorOpen);
}

int32_t HB_PLAY2_GetFileDuration(HbPlayHandle handle, DWORD* ms) {
    auto port = Port(handle);
    if (!port) return kHbErrorHandle;
    // A stream has no duration, so it is refused with the same code as a null pointer.
    if (ms == nullptr || port->OpenMode() != CVendorPort::Mode::File) return kHbErrorArgument;
    *ms = port->FileTimeMs();
    return kHbOk;
}

int32_t HB_PLAY2_GetPlayDuration(HbPlayHandle handle, DWORD* ms) {
    auto port = Port(handle);
    if (!port) return kHbErrorHandle;
    if (ms == nullptr) return kHbErrorArgument;
    *ms = port->PlayedTimeMs();
    return kHbOk;
}

int32_t HB_PLAY2_SeekByTime(HbPlayHandle handle, DWORD ms) {
    auto port = Port(handle);
    return port ? Result(port->Seek(ms), kHbErrorArgument) : kHbErrorHandle;
}

int32_t HB_PLAY2_SetSpeed(HbPlayHandle handle, float factor) {
    auto port = Port(handle);
    return port ? Result(port->SetSpeed(factor), kHbErrorArgument) : kHbErrorHandle;
}

int32_t HB_PLAY2_SnapshotToBmpFileA(HbPlayHandle handle, const char* path) { return Snapshot(handle, path, false, -1); }

int32_t HB_PLAY2_SnapshotToJpegFileA(HbPlayHandle handle, const char* path, int32_t quality) {
    // The quality goes on as given, without a range check here; the BMP variant passes -1 in its
    // place.
    return Snapshot(handle, path, true, quality);
}

int32_t HB_PLAY2_GetPictureSize(HbPlayHandle handle, LONG* width, LONG* height) {
    auto port = Port(handle);
    return port ? Result(port->PictureSize(width, height), kHbErrorNoPicture) : kHbErrorHandle;
}

int32_t HB_PLAY2_GetBufferedFrameCount(HbPlayHandle handle, DWORD* frames) {
    auto port = Port(handle);
    if (!port) return kHbErrorHandle;
    if (frames == nullptr) return kHbErrorArgument;
    *frames = DWORD(port->BufferedFrames());
    return kHbOk;
}

// Elementary streams carry no device time.
int32_t HB_PLAY2_GetDecodeFrame(HbPlayHandle handle, DWORD, HbDecodedFrame*) {
    return Port(handle) ? kHbErrorUnsupported : kHbErrorHandle;
}
