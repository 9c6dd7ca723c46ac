/*
 * Carries speech between the caller and a device over one direct talk connection. Open takes hold
 * of the talk context and then opens the connection with this object as the callbacks' user
 * pointer; Send puts a header before each frame, and OnData turns incoming frames into media
 * frames for the caller. OnError and a failed send both set m_failed, which makes later sends
 * return -1.
 */
#include "netapi/CZTalkVoice.h"

#include <cstring>
#include <vector>

#include "common/DebugPrintf.h"
#include "common/StringUtil.h"
#include "netapi/TalkMediaFrame.h"
#include "talk/koltalk/TalkContext.h"

namespace {

// The adapter name that makes the talk client speak to the device directly.
const char kDirectAdapter[] = "ZevoPlayCtrlTav";

}  // namespace

const TalkCallbacks& CZTalkVoice::Callbacks() {
    static const TalkCallbacks callbacks{&CZTalkVoice::OnData, nullptr, &CZTalkVoice::OnError};
    return callbacks;
}

CZTalkVoice::CZTalkVoice(KolNetTalkCallback callback, void* user) : m_callback(callback), m_user(user) {}

CZTalkVoice* CZTalkVoice::Open(const std::string& ip, uint16_t port, const KolNetAudioFormat* format,
                               KolNetTalkCallback callback, void* user) {
    auto* talk = new CZTalkVoice(callback, user);
    if (!talk) return nullptr;
    kol_talk_context loop = AcquireTalkContext();
    if (!loop) {
        talk->Release();
        return nullptr;
    }
    // From here on Release alone undoes everything: the destructor gives the context back only
    // when this is set.
    talk->m_loopHeld = true;
    if (format) talk->m_format = *format;
    TalkMediaInfo media{};
    CopyTextToField(media.pu_id, sizeof media.pu_id, ip.empty() ? "device" : ip.c_str());
    CopyTextToField(media.adapter_name, sizeof media.adapter_name, kDirectAdapter);
    media.samples_per_sec = kAudioWord[0];
    media.encode_type = kAudioWord[1];
    media.audio_channel = kAudioWord[2];
    media.audio_bits = kAudioWord[3];
    talk->m_talk = kol_talk_cli_open_ex(loop, ip.c_str(), port, &Callbacks(), talk, &media);
    if (!talk->m_talk) {
        talk->Release();
        return nullptr;
    }
    return talk;
}

CZTalkVoice::~CZTalkVoice() {
    // No callback runs once the close returns, so the handle can go.
    if (m_talk) kol_talk_cli_close(m_talk);
    // Comes after the close, because the connection runs on this context.
    if (m_loopHeld) ReleaseTalkContext();
}

int CZTalkVoice::Send(const void* data, int length) {
    if (m_failed || length < 0 || (length > 0 && !data)) return -1;
    // Refused here, not by the connection: the talk goes on with the next frame.
    if (static_cast<uint32_t>(length) > kTalkMaxPayload) return -1;
    std::vector<uint8_t> frame(sizeof(ZTalkFrameHeader) + static_cast<size_t>(length));
    // The counter moves only for frames that passed the checks above, so the first accepted frame
    // carries 1 and a refused one leaves no gap.
    ZTalkFrameHeader header{kTalkMagic, ++m_counter, 0, static_cast<uint32_t>(length)};
    std::memcpy(frame.data(), &header, sizeof header);
    if (length > 0) std::memcpy(frame.data() + sizeof header, data, static_cast<size_t>(length));
    if (kol_talk_cli_send(m_talk, frame.data()) != 0) {
        m_failed = true;
        return -1;
    }
    return 0;
}

int CZTalkVoice::OnData(kol_talk_handle handle, const uint8_t* frame, void* user) {
    DebugPrintf("=========================%p\n", static_cast<void*>(handle));
    auto* talk = static_cast<CZTalkVoice*>(user);
    ZTalkFrameHeader header;
    // Copied out, as the byte pointer need not be aligned for the header.
    std::memcpy(&header, frame, sizeof header);
    if (header.length == 0 || !talk->m_callback) return 0;
    const std::vector<uint8_t> media = TalkToMediaFrame(header, frame + sizeof header);
    // The buffer is local, so the caller must copy what it wants to keep.
    talk->m_callback(media.data(), static_cast<int>(media.size()), talk->m_user);
    return 0;
}

int CZTalkVoice::OnError(kol_talk_handle, void* user) {
    static_cast<CZTalkVoice*>(user)->m_failed = true;
    return 0;
}
