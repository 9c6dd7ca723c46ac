// The talk and voice broadcast exports of kol_net_api.
#include <string>

#include "common/LogWrite.h"
#include "common/ReleasePtr.h"
#include "netapi/CZTalkVoice.h"
#include "netapi/CZVoiceBroadcast.h"
#include "netapi/DeviceHandles.h"
#include "netapi/KolNetApi.h"

namespace {

// Talk and broadcast handles are cast directly and not looked up in a list as devices are, so the
// callers below can check for null and nothing more.
CZTalkVoice* AsTalk(KolNetTalk* talk) { return reinterpret_cast<CZTalkVoice*>(talk); }
CZVoiceBroadcast* AsBroadcast(KolNetBroadcast* broadcast) { return reinterpret_cast<CZVoiceBroadcast*>(broadcast); }

}  // namespace

KolNetTalk* OpenTalk(KolNetDevice* device, const KolNetAudioFormat* format, KolNetTalkCallback callback, void* user,
                     int talkPort) {
    std::string ip;
    // A null device is accepted and leaves the address empty for Open; a device that is given must
    // be listed.
    if (device) {
        ReleasePtr<CZDevice> known(DeviceHandles().Acquire(device));
        if (!known) {
            LogWrite("device object is not exist");
            return nullptr;
        }
        // Copied while the device is referenced. The reference ends with this block, and the talk
        // is opened from the address alone.
        ip = known->Ip();
    }
    // Checked before the cast to 16 bits, which would turn 65537 into port 1.
    if (talkPort <= 0 || talkPort > 65535) return nullptr;
    return reinterpret_cast<KolNetTalk*>(
        CZTalkVoice::Open(ip, static_cast<uint16_t>(talkPort), format, callback, user));
}

int SendTalkData(KolNetTalk* talk, const void* data, int length, int) {
    return talk ? AsTalk(talk)->Send(data, length) : -1;
}

void CloseTalk(KolNetTalk* talk) {
    if (talk) AsTalk(talk)->Release();
}

KolNetBroadcast* StartVoiceBroadcast(const KolNetAudioFormat* format) {
    return reinterpret_cast<KolNetBroadcast*>(new CZVoiceBroadcast(format));
}

int AddTalkDev(KolNetBroadcast* broadcast, KolNetDevice* device) {
    if (!broadcast) return -1;
    // The reference lasts until Add returns, since Add reads the device's address while it opens
    // the talk. Afterwards the broadcast keeps the pointer purely as a map key.
    ReleasePtr<CZDevice> known(DeviceHandles().Acquire(device));
    if (!known) {
        LogWrite("device object is not exist");
        return -1;
    }
    return AsBroadcast(broadcast)->Add(known.get());
}

int RemoveTalkDev(KolNetBroadcast* broadcast, KolNetDevice* device) {
    // The device is not looked up, because Remove compares the pointer with its map keys and never
    // dereferences it. A talk can therefore be removed after its device has logged out.
    if (broadcast) AsBroadcast(broadcast)->Remove(reinterpret_cast<CZDevice*>(device));
    return 0;
}

int SendBroadcastData(KolNetBroadcast* broadcast, const void* data, int length, int) {
    return broadcast ? AsBroadcast(broadcast)->Send(data, length) : -1;
}

void StopVoiceBroadcast(KolNetBroadcast* broadcast) {
    if (!broadcast) return;
    // Clear ends the talks now, even if another reference should keep the broadcast object alive
    // beyond the Release.
    AsBroadcast(broadcast)->Clear();
    AsBroadcast(broadcast)->Release();
}
