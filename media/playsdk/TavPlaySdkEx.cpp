// The 36 exports of TavPlaySdkEx.
#include "playsdk/TavPlaySdkEx.h"

#include "decode/VDecode.h"
#include "playsdk/CPCManager.h"
#include "playsdk/CPlayerChannel.h"

#include <atomic>

namespace {

// Null before Tav_Init and again after the last Tav_Uninit. The channel exports only test whether
// it is there.
std::atomic<CPCManager*> g_manager{nullptr};

// The decoder library is readied with this library and let go with it.
__attribute__((constructor)) void AttachProcess() { FFInit(); }
__attribute__((destructor)) void DetachProcess() { FFUninit(); }

// The handle has to be the pointer OpenedChannel gave out: a cast from void* neither checks the
// type nor adjusts the address.
CPlayerChannel* Channel(TavChannel channel) { return static_cast<CPlayerChannel*>(channel); }

// The common checks of the channel exports: no manager -1, no channel -100.
template <class F>
int32_t OnChannel(TavChannel channel, F call) {
    // The manager is tested first, so a null channel without a manager answers -1, not -100.
    if (PCManager() == nullptr) return kTavNoManager;
    if (channel == nullptr) return kTavBadArgument;
    return call(Channel(channel));
}

// A new channel once `open` has opened it (0), else null: the channel is released.
template <class F>
TavChannel OpenedChannel(F open) {
    // There is no AddRef on success: the reference the channel starts with goes to the caller with
    // the handle, and Tav_CloseStream gives it back.
    auto* channel = new CPlayerChannel();
    // The result code ends here; the caller sees only null, whatever the reason for the failure.
    if (open(*channel) != 0) {
        channel->Release();
        return nullptr;
    }
    return channel;
}

}  // namespace

CPCManager* PCManager() { return g_manager; }
void SetPCManager(CPCManager* manager) { g_manager = manager; }

// Calls are counted and need matching Tav_Uninit calls. After two Tav_Init calls the first
// Tav_Uninit gets 2 from Release and keeps the pointer; the second gets 1 and clears it.
int32_t Tav_Init() {
    if (CPCManager* manager = PCManager()) {
        manager->AddRef();
    } else {
        SetPCManager(new CPCManager());
    }
    return 0;
}

void Tav_Uninit() {
    CPCManager* manager = PCManager();
    if (manager == nullptr) return;
    // Release answers the count before the drop: 1 means this was the last reference.
    if (manager->Release() <= 1) SetPCManager(nullptr);
}

// Bad arguments are turned away before a channel is built. Null is the only sign of failure, for
// these checks and for a failed open alike.
TavChannel Tav_OpenStream(HWND window, const uint8_t* streamHeader, int32_t headerLength) {
    if (PCManager() == nullptr || window == nullptr || streamHeader == nullptr || headerLength <= 0) return nullptr;
    return OpenedChannel(
        [&](CPlayerChannel& channel) { return channel.PC_CreatePlayer(window, streamHeader, headerLength); });
}

// PC_Close comes before Release, so the channel is shut down even if another reference still keeps
// the object alive. Without a manager nothing is closed, so channels have to be closed before the
// last Tav_Uninit.
void Tav_CloseStream(TavChannel channel) {
    if (PCManager() == nullptr || channel == nullptr) return;
    Channel(channel)->PC_Close();
    Channel(channel)->Release();
}

// Gives the same kind of handle as Tav_OpenStream, so it is also closed with Tav_CloseStream. The
// format values are passed on unchecked.
TavChannel Tav_OpenAudio(int32_t formatCode, int32_t sampleRate, int32_t blockLength) {
    if (PCManager() == nullptr) return nullptr;
    return OpenedChannel(
        [&](CPlayerChannel& channel) { return channel.PC_OpenAudio(formatCode, sampleRate, blockLength); });
}

// Capturing by reference is fine here and in the exports below, because OnChannel runs the lambda
// before it returns.
int32_t Tav_InputData(TavChannel channel, const uint8_t* frame, int32_t length) {
    return OnChannel(channel, [&](CPlayerChannel* c) { return c->PC_InputData(frame, length); });
}

int32_t Tav_InputAudio(TavChannel channel, const uint8_t* data, int32_t length, int32_t formatCode,
                       int32_t sampleRate) {
    return OnChannel(channel,
                     [&](CPlayerChannel* c) { return c->PC_InputAudio(data, length, formatCode, sampleRate); });
}

// Returns nothing, so it makes the common checks itself and a missing manager or channel goes
// unreported. The channel stays open and still needs Tav_CloseStream.
void Tav_ClosePlayInfiTee(TavChannel channel, HWND window) {
    if (PCManager() == nullptr || channel == nullptr) return;
    Channel(channel)->PC_CloseClone(window);
}

// Adds a window to an open channel; Tav_ClosePlayInfiTee is the counterpart. The third argument
// has no effect.
int32_t Tav_SetPlayInfiTee(TavChannel channel, HWND window, int32_t /*unused*/) {
    return OnChannel(channel, [&](CPlayerChannel* c) { return c->PC_ClonePlayer(window); });
}

// The argument order differs: the window comes last here but first in PC_GetVideoInfo.
int32_t Tav_GetVideoInfo(TavChannel channel, int32_t out[3], HWND window) {
    return OnChannel(channel, [&](CPlayerChannel* c) { return c->PC_GetVideoInfo(window, out); });
}

int32_t Tav_InterceptShow(TavChannel channel, HWND window, int32_t intercept) {
    return OnChannel(channel, [&](CPlayerChannel* c) { return c->PC_InterceptShow(window, intercept); });
}

int32_t Tav_RefreshHwnd(TavChannel channel, HWND window) {
    return OnChannel(channel, [&](CPlayerChannel* c) { return c->PC_Refresh(window); });
}

int32_t Tav_RegisterDrawFun(TavChannel channel, HWND window, TavDrawCallback callback, void* user) {
    return OnChannel(channel, [&](CPlayerChannel* c) { return c->PC_RegisterDrawFun(window, callback, user); });
}

int32_t Tav_SetDigitalZoom(TavChannel channel, HWND window, const RECT* source) {
    return OnChannel(channel, [&](CPlayerChannel* c) { return c->PC_ShowRect(window, source); });
}

int32_t Tav_SetMsgCallback(TavChannel channel, TavMsgCallback callback, void* user) {
    return OnChannel(channel, [&](CPlayerChannel* c) {
        c->SetMsgCallback(callback, user);
        // SetMsgCallback returns nothing, so the lambda supplies the result OnChannel has to pass
        // on.
        return 0;
    });
}

int32_t Tav_SetScreenScale(TavChannel channel, HWND window, int32_t rateMode) {
    return OnChannel(channel, [&](CPlayerChannel* c) { return c->PC_SetScreenScale(window, rateMode); });
}

int32_t Tav_Snapshot(TavChannel channel, HWND window, const char* path) {
    return OnChannel(channel, [&](CPlayerChannel* c) { return c->PC_Snapshot(window, path); });
}

int32_t Tav_StartSmooth(TavChannel channel) {
    return OnChannel(channel, [](CPlayerChannel* c) { return c->PC_StartSmooth(); });
}

int32_t Tav_StopSmooth(TavChannel channel) {
    return OnChannel(channel, [](CPlayerChannel* c) { return c->PC_StopSmooth(); });
}

// What the engine does not do for live streams: files, speed, versions.
int32_t Tav_GetLastErr() { return 0; }
// These stand-alone answers look at neither manager nor channel, so even a null handle gets 0, the
// same value as kTavOk. A caller cannot read it as proof that something happened.
int32_t Tav_GetPlayMode() { return 0; }
int32_t Tav_OpenFile(HWND, const char*) { return 0; }
int32_t Tav_Pause(TavChannel, int32_t) { return 0; }
int32_t Tav_SetCurPlayTime(TavChannel, uint32_t) { return 0; }
int32_t Tav_SetMsgWnd(TavChannel, HWND) { return 0; }
void Tav_CloseFile(TavChannel) {}
// Writes nothing, so the caller's buffer keeps whatever it held before.
void Tav_GetVersion(void*) {}
// Leaves the channel running; Tav_CloseStream is what ends it.
void Tav_Stop(TavChannel) {}
double Tav_GetCurPlayTime(TavChannel) { return 0.0; }
double Tav_GetFileTotalTime(TavChannel) { return 0.0; }
int32_t Tav_CloseSound(TavChannel) { return 0; }
int32_t Tav_Fast(TavChannel) { return 0; }
int32_t Tav_OpenSound(TavChannel) { return 0; }
int32_t Tav_Play(TavChannel) { return 0; }
int32_t Tav_SetPlayMode(int32_t) { return 0; }
int32_t Tav_Slow(TavChannel) { return 0; }
