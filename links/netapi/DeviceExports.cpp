// The device-handle exports of kol_net_api.
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>

#include "command/CommandFrameHeader.h"
#include "common/DebugPrintf.h"
#include "common/LogWrite.h"
#include "common/ReleasePtr.h"
#include "common/StringUtil.h"
#include "device/DeviceErrors.h"
#include "device/IDeviceConfig.h"
#include "device/IVideoStream.h"
#include "device/ZevoDevice.h"
#include "netapi/CUpdateStream.h"
#include "netapi/DeviceHandles.h"
#include "netapi/KolNetApi.h"
#include "netapi/UpgradeAddress.h"

namespace {

constexpr int kUpgradeAddressBytes = 512;
constexpr int kUpgradeConnectTimeoutMs = 10000;
constexpr int kLiveMedia = 0;
constexpr int kRecordedMedia = 2;

static_assert(kKolNetBadArgument == ZDEV_ERR_ARGUMENT, "one code for a refused argument");
// Worked through: the limit is 12,533,760 bytes, whose Base64 takes 16,711,680; with 65,536 for
// the rest of the request that is exactly 16,777,216, or 16 MiB. Raising the limit without raising
// the frame size stops the build here.
static_assert(kKolNetMaxParamBytes / 3 * 4 + 64 * 1024 <= static_cast<int>(kCommandFrameMaxBody),
              "a parameter's Base64 fits into one CMS frame");

// Whether a parameter's bytes can go out: a buffer for any length above 0, and
// no more than one CMS frame carries.
bool ParamBytesFit(const void* bytes, int length) {
    // A null buffer with length 0 passes, so an empty parameter can be set. The upper bound also
    // keeps the Base64 size far from the range of an int.
    if (length < 0 || length > kKolNetMaxParamBytes || (length > 0 && !bytes)) {
        LogWrite("transparent parameter refused: %d bytes at %p", length, bytes);
        return false;
    }
    return true;
}

// A device returned here carries a reference of its own, so the caller must release it; the
// exports do that by putting it into a ReleasePtr at once.
CZDevice* AcquireDevice(const void* device) {
    CZDevice* found = DeviceHandles().Acquire(device);
    if (!found) LogWrite("device object is not exist");
    return found;
}

// The device's media URL for channel "#@-B-A": 0 with the answer, or the device's code.
int32_t AskMediaUrl(CZDevice& device, int media, int numberA, int numberB, ZMediaUrlAnswer& answer) {
    ZMediaUrlRequest request{};
    request.media = media;
    // The second number comes first in the text: numberA 1 and numberB 2 give "#@-02-01". Swapping
    // the arguments would ask for another channel.
    std::snprintf(request.guId, sizeof request.guId, "#@-%02d-%02d", numberB, numberA);
    CopyTextToField(request.cmsIp, sizeof request.cmsIp, device.Ip().c_str());
    return device.Config()->GetMediaURL(&request, &answer);
}

// Shared path of live and recorded streams: ask the device for the URL, make the stream object,
// give it an RTP stream, and let `open` start it with the call that differs between the two. Any
// failure returns null and leaves nothing listed. The device is referenced for the length of this
// call and is not passed to the stream.
KolNetStream* OpenStream(KolNetDevice* handle, int media, int numberA, int numberB, const KolNetStreamRecord* record,
                         const std::function<int32_t(IVideoStream&, const char*, CStreamData*)>& open) {
    ReleasePtr<CZDevice> device(AcquireDevice(handle));
    if (!device) return nullptr;
    ZMediaUrlAnswer answer{};
    if (AskMediaUrl(*device.get(), media, numberA, numberB, answer) != 0) return nullptr;
    auto* stream = new CStreamData(record);
    if (!stream) return nullptr;
    IVideoStream* video = CreateRTPStream();
    if (!video) {
        stream->Release();
        return nullptr;
    }
    // Once the video stream has been handed over, the failure path below releases the stream
    // object and no longer touches the video stream itself.
    stream->SetStream(video);
    if (open(*video, answer.url, stream) != 0) {
        stream->Release();
        return nullptr;
    }
    // Listed last, so a handle that never opened is unknown to the close and control calls. Add
    // takes no reference of its own: the one from creation now belongs to the list, and whoever
    // removes the handle must release it.
    StreamHandles().Add(stream);
    return reinterpret_cast<KolNetStream*>(stream);
}

}  // namespace

// The list is built on the first call, which C++ does once even if several threads arrive
// together. All exports that go through here share it.
HandleList<CZDevice>& DeviceHandles() {
    static HandleList<CZDevice> list;
    return list;
}

HandleList<CStreamData>& StreamHandles() {
    static HandleList<CStreamData> list;
    return list;
}

int kol_net_init() { return 0; }
int kol_net_uninit() { return 0; }
// The exports declared with an ellipsis read none of their arguments and give a fixed answer, so a
// handle passed to them is not looked up.
int kol_net_cfg_get(...) { return -1; }
int kol_net_dev_ctl(...) { return -1; }
int kol_net_ptz_ctl(...) { return -1; }
int kol_net_rec_query(...) { return -1; }
KolNetStream* kol_net_rec_open4item(...) { return nullptr; }
int kol_net_upg_progress(...) { return 0; }

KolNetDevice* kol_net_login(const char* ip, uint16_t port, const char* user, const char* password, int timeoutMs,
                            const KolNetEventRecord* events, const KolNetLoginOptions* options) {
    // Checked before anything is made: a refused call leaves nothing behind.
    if (!ip || !*ip || !options) return nullptr;
    CZDevice* device = CZDevice::Create(ip, port, user, password, events, *options);
    if (!device) return nullptr;
    // The timeout counts for a synchronous login alone. A background login yields 0 as soon as its
    // thread runs, so the handle is given out before the outcome is known; that arrives through
    // the completion callback.
    const int32_t result = options->synchronous ? device->LoginNow(timeoutMs) : (device->StartLoginThread() ? 0 : -1);
    if (result != 0) {
        device->Release();
        LogWrite("login device error[%d]", result);
        return nullptr;
    }
    // A device whose login failed was released above and never listed. From here the list holds
    // the creation reference, which kol_net_logout gives back.
    DeviceHandles().Add(device);
    return reinterpret_cast<KolNetDevice*>(device);
}

int kol_net_logout(KolNetDevice* handle) {
    const auto started = std::chrono::steady_clock::now();
    try {
        CZDevice* device = reinterpret_cast<CZDevice*>(handle);
        // Being removed from the list decides who logs out: if two threads pass the same handle,
        // one finds it and the other just logs. The pointer is not dereferenced before that, so a
        // handle already logged out does no harm. Calls that acquired the device earlier keep it
        // alive past this Release.
        if (DeviceHandles().Remove(device)) {
            device->Logout();
            device->Release();
        } else {
            LogWrite("device object is not exist");
        }
    } catch (const std::exception&) {
        LogWrite("logout catch error");
    }
    DebugPrintf(
        "logout time=%lld\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
    return 0;
}

int kol_net_cfg_get2(KolNetDevice* handle, int type, int channel, void* buffer, int bufferSize) {
    if (!ParamBytesFit(buffer, bufferSize)) return kKolNetBadArgument;
    ReleasePtr<CZDevice> device(AcquireDevice(handle));
    if (!device) return -1;
    // Goes in as the size of the caller's buffer. Its value after the call is not passed on, so
    // the caller learns the result code but not how many bytes were filled in.
    int length = bufferSize;
    return device->Config()->GetTransparentParam(channel, type, buffer, &length, 0, nullptr, nullptr, nullptr);
}

int kol_net_cfg_set(KolNetDevice* handle, int type, int, int channel, const void* data, int length) {
    if (!ParamBytesFit(data, length)) return kKolNetBadArgument;
    ReleasePtr<CZDevice> device(AcquireDevice(handle));
    if (!device) return -1;
    return device->Config()->SetTransparentParam(channel, type, data, length, 0, 0, 0, 0);
}

KolNetStream* kol_net_stream_open(KolNetDevice* device, int numberA, int numberB, int, int transport,
                                  const KolNetStreamRecord* record) {
    return OpenStream(device, kLiveMedia, numberA, numberB, record,
                      [transport](IVideoStream& video, const char* url, CStreamData* sink) {
                          return video.Open(url, sink, transport, 1);
                      });
}

KolNetStream* kol_net_rec_open4time(KolNetDevice* device, int numberA, int numberB, const char* startTime,
                                    const char* endTime, int recordType, int enable, const KolNetStreamRecord* record) {
    // Checked before the device is looked up, so a disabled recording sends no request at all.
    if (enable == 0) return nullptr;
    return OpenStream(device, kRecordedMedia, numberA, numberB, record,
                      [&](IVideoStream& video, const char* url, CStreamData* sink) {
                          return video.OpenRecord(url, recordType, startTime, endTime, sink, nullptr);
                      });
}

int kol_net_stream_close(KolNetStream* handle) {
    auto* stream = reinterpret_cast<CStreamData*>(handle);
    // Remove merely compares the pointer, so closing a handle twice is logged and answered with 0
    // instead of reaching a deleted object.
    if (!StreamHandles().Remove(stream)) {
        LogWrite("stream object is not exist");
        return 0;
    }
    // Close comes before Release because a kol_net_rec_ctl on another thread may still hold a
    // reference; Release alone would then leave the stream running until that call ends.
    stream->Close();
    stream->Release();
    return 0;
}

int kol_net_rec_close(KolNetStream* stream) { return kol_net_stream_close(stream); }

int kol_net_rec_ctl(KolNetStream* handle, int command, void* argument) {
    ReleasePtr<CStreamData> stream(StreamHandles().Acquire(handle));
    if (!stream) {
        LogWrite("stream object is not exist");
        return 0;
    }
    if (!stream->Stream()) return 0;
    // Any non-zero result becomes -1, so the caller cannot tell the codes of Control apart.
    return stream->Stream()->Control(command, argument) != 0 ? -1 : 0;
}

// Runs in a fixed order: the device is asked to accept the upgrade and names a receiver, the
// address is parsed and compared with the device's own, a connection is made, and then the
// firmware data is started. Each step that fails returns null, and once the upgrade object exists
// it is released first.
KolNetUpgrade* kol_net_upg_open(KolNetDevice* handle, const char* firmwarePath) {
    ReleasePtr<CZDevice> device(AcquireDevice(handle));
    if (!device || !firmwarePath) return nullptr;
    char answer[kUpgradeAddressBytes] = {};
    const std::wstring path = Utf8ToWide(firmwarePath);
    if (device->Config()->FirmwareUpgrade(path.c_str(), answer, sizeof answer) != 0) return nullptr;
    UpgradeAddress address;
    if (!ParseUpgradeAddress(answer, address)) {
        LogWrite("firmware upgrade: the device named no receiver address");
        return nullptr;
    }
    // The firmware goes to the device itself and nowhere else, whatever an answer names.
    if (address.host != device->Ip()) {
        LogWrite("firmware upgrade: refused, the receiver is not on the device's own address");
        return nullptr;
    }
    auto* upgrade = new CUpdateStream(device.get());
    if (!upgrade) return nullptr;
    if (!upgrade->Connect(address.host, address.port, kUpgradeConnectTimeoutMs)) {
        LogWrite("firmware upgrade: the device's receiver cannot be reached");
        upgrade->Release();
        return nullptr;
    }
    if (device->Config()->StartUpgradeData(upgrade) != 0 || upgrade->Failed()) {
        LogWrite("firmware upgrade: the transfer failed");
        upgrade->Release();
        return nullptr;
    }
    // Upgrade handles are kept in no list; kol_net_upg_close releases the object straight from the
    // handle.
    return reinterpret_cast<KolNetUpgrade*>(upgrade);
}

int kol_net_upg_close(KolNetUpgrade* upgrade) {
    if (upgrade) reinterpret_cast<CUpdateStream*>(upgrade)->Release();
    return 0;
}
