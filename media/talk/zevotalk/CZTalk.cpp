/*
 * Holds a two-way voice talk with one device over a koltalk connection. Captured blocks reach
 * Send, which encodes them by m_mode into one reused buffer and sends it; arriving frames pass
 * OnData and Receive into m_received, from which the playback thread feeds Play. Init must have
 * obtained the shared context before StartTalk is accepted. StartTalk connects first and starts
 * the player and the capture afterwards, while StopTalk ends those two before it closes the
 * connection. m_sendMutex guards the handle and the send buffer, and the atomics m_stop and
 * m_current let the receive path turn frames away without that lock.
 */
#include "talk/zevotalk/CZTalk.h"

#include <cstring>
#include <utility>

#include "common/DebugPrintf.h"
#include "common/StringUtil.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "talk/koltalk/TalkContext.h"
#include "talk/zevotalk/G711ALaw.h"
#include "talk/zevotalk/TalkAdapters.h"
#include "talk/zevotalk/TalkErrors.h"
#include "talk/zevotalk/ZevoTalkGlobals.h"

namespace {

// PU ids and adapter names are cut to 30 characters in their 32-byte fields.
constexpr size_t kNameField = 31;

// Copied out rather than cast, since a frame pointer need not be aligned for the header type.
ZTalkFrameHeader HeaderOf(const uint8_t* frame) {
    ZTalkFrameHeader header;
    std::memcpy(&header, frame, sizeof header);
    return header;
}

}  // namespace

CZTalk::CZTalk(IClock& clock) : m_backoff(clock) {}

CZTalk::~CZTalk() {
    // Needed besides Uninit, which returns early without a context.
    StopTalk();
    Uninit();
}

int32_t CZTalk::Init() {
    // A repeated Init takes no second context, so a single Uninit balances any number of them.
    if (m_context != nullptr) return kTalkOk;
    m_context = AcquireTalkContext();
    return m_context != nullptr ? kTalkOk : kTalkNoContext;
}

void CZTalk::Uninit() {
    if (m_context == nullptr) return;
    // The shared context must outlive this talk's connection.
    StopTalk();
    m_context = nullptr;
    ReleaseTalkContext();
}

void CZTalk::SetRecvMute(int32_t mute) { m_recvMute = mute != 0; }

int32_t CZTalk::Release() {
    // fetch_sub gives the count before the decrement: from 1 it leaves 0 and the object deletes
    // itself, so no member may be touched after that.
    int32_t left = m_references.fetch_sub(1) - 1;
    if (left > 0) return left;
    ForgetGlobalTalk(this);
    delete this;
    return 0;
}

int32_t CZTalk::StartTalk(const char* ip, int32_t port, const char* puId, int32_t channel, std::string adapterName) {
    if (m_context == nullptr || ip == nullptr || port < 1 || port > 65535) return kTalkBadArgument;
    // Bad arguments leave a running talk alone, but an unsupported adapter is refused only after
    // the running talk has ended.
    StopTalk();
    // Only adapters koltalk has a request for can talk; the others would
    // connect and fail over and over.
    if (!TalkAdapterSupported(adapterName)) return kTalkUnsupported;

    m_mode = TalkModeForAdapter(adapterName);
    const TalkCaptureFormat format = CaptureFormatOf(m_mode);
    std::memset(&m_media, 0, sizeof m_media);
    CopyTextToField(m_media.pu_id, kNameField, puId);
    CopyTextToField(m_media.adapter_name, kNameField, adapterName.c_str());
    m_media.channel = channel;
    // A selector, not a rate in hertz: 1 for Pcm16k, 0 for the other modes.
    m_media.samples_per_sec = m_mode == ZevoTalkMode::Pcm16k ? 1 : 0;
    m_media.encode_type = 0;
    m_media.audio_channel = 1;
    m_media.audio_bits = 16;
    m_callbacks = TalkCallbacks{OnData, OnConnected, nullptr};
    // Address, port, callbacks and media info are kept in members because Reconnect opens with
    // them long after this call's arguments are gone.
    m_ip = ip;
    m_port = static_cast<uint16_t>(port);
    m_encoder.Reset();
    m_hbn = HbnFormat();
    m_hbnRate = 0;
    m_playbackTried = false;

    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_handle = OpenConnection();
        if (m_handle == nullptr) return kTalkOpenFailed;
        m_backoff.Succeeded();
        m_sendBuffer.assign(kSendBufferBytes, 0);
    }
    m_adapterName = adapterName;
    // Cleared before the player and the capture start, since Send drops blocks while it is set. A
    // failed open returns earlier and leaves it set.
    m_stop = false;
    m_player.Start("talk_play", m_received, [this](const std::vector<uint8_t>& block) { Play(block); });
    int result = m_capture.Open(OnCaptured, this, format.sampleRate, format.blockBytes);
    if (result != kTalkOk) {
        StopTalk();
        return result;
    }
    return kTalkOk;
}

kol_talk_handle CZTalk::OpenConnection() {
    kol_talk_handle handle = kol_talk_cli_open_ex(m_context, m_ip.c_str(), m_port, &m_callbacks, this, &m_media);
    // Until this is stored, frames of the new connection do not match m_current and OnData refuses
    // them.
    m_current = handle;
    m_accepted = false;
    return handle;
}

int32_t CZTalk::StopTalk() {
    // Set first so that Send and OnData turn new work away. The capture is closed without
    // m_sendMutex, because Send takes that mutex on the delivery thread. The player stops before
    // the adapter and the output go, as its thread uses both without a lock.
    m_stop = true;
    m_capture.Close();
    m_player.Stop();
    if (m_adapter != nullptr) {
        m_adapter->Close();
        m_adapter->Release();
        m_adapter = nullptr;
    }
    m_playback.Close();
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_current = nullptr;
        // Once closed, no callback of the connection runs any more.
        if (m_handle != nullptr) kol_talk_cli_close(m_handle);
        m_handle = nullptr;
        m_sendBuffer.clear();
    }
    m_received.Clear();
    return kTalkOk;
}

void CZTalk::OnCaptured(uint32_t number, uint32_t timeMs, const uint8_t* data, uint32_t bytes, void* user) {
    static_cast<CZTalk*>(user)->Send(number, timeMs, data, bytes);
}

int CZTalk::OnConnected(kol_talk_handle, void* user) {
    // Only a flag is set here: m_backoff belongs to the send path, which reads the flag under
    // m_sendMutex with the next captured block.
    static_cast<CZTalk*>(user)->m_accepted = true;
    return 0;
}

int CZTalk::OnData(kol_talk_handle handle, const uint8_t* frame, void* user) {
    auto* talk = static_cast<CZTalk*>(user);
    // The handle check drops late frames of a connection that Send has already replaced.
    if (frame == nullptr || handle != talk->m_current.load() || talk->m_recvMute || talk->m_stop) return -1;
    talk->Receive(frame);
    return 0;
}

void CZTalk::Send(uint32_t number, uint32_t timeMs, const uint8_t* data, uint32_t bytes) {
    if (m_stop) return;
    std::lock_guard<std::mutex> lock(m_sendMutex);
    // StopTalk empties the buffer, so a block that was waiting for the mutex meanwhile ends here.
    if (m_sendBuffer.size() < kSendBufferBytes) return;
    if (m_accepted.exchange(false)) m_backoff.Succeeded();
    if (m_handle == nullptr) {
        Reconnect();
        return;
    }

    // Clears what a longer earlier block left behind, as the whole buffer is handed to the send
    // call.
    std::fill(m_sendBuffer.begin(), m_sendBuffer.end(), 0);
    uint8_t* payload = m_sendBuffer.data() + sizeof(ZTalkFrameHeader);
    const size_t room = kSendBufferBytes - sizeof(ZTalkFrameHeader);
    uint32_t length = 0;
    switch (m_mode) {
    case ZevoTalkMode::ALaw: {
        // Two PCM bytes make one code: 320 captured bytes give a length of 160.
        length = std::min<uint32_t>(bytes / 2, static_cast<uint32_t>(room));
        for (uint32_t i = 0; i < length; ++i)
            payload[i] = LinearToAlaw(static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
        break;
    }
    case ZevoTalkMode::Pcm16k:
    case ZevoTalkMode::Dah:
        length = std::min<uint32_t>(bytes, static_cast<uint32_t>(room));
        std::memcpy(payload, data, length);
        break;
    case ZevoTalkMode::Hbn:
        // The encoder writes 3 bytes for 16 read, so capping the input at room * 16 / 3 keeps its
        // output within room; 640 bytes become 120.
        length = static_cast<uint32_t>(m_encoder.Encode(data, std::min<size_t>(bytes, room * 16 / 3), payload));
        break;
    }
    ZTalkFrameHeader header{kTalkMagic, number, timeMs, length};
    std::memcpy(m_sendBuffer.data(), &header, sizeof header);
    int result = kol_talk_cli_send(m_handle, m_sendBuffer.data());
    if (result == 0) return;
    DebugPrintf("Size = %u, Num = %u, Ret = %d\n", length, number, result);
    kol_talk_cli_close(m_handle);
    m_current = nullptr;
    m_handle = nullptr;
    Reconnect();
}

void CZTalk::Reconnect() {
    // Connect again when the back-off allows; a connection that cannot even
    // start ends the sending.
    if (!m_backoff.MayTry()) return;
    m_backoff.Tried();
    m_handle = OpenConnection();
    if (m_handle == nullptr) m_stop = true;
}

void CZTalk::Receive(const uint8_t* frame) {
    const ZTalkFrameHeader header = HeaderOf(frame);
    const uint8_t* payload = frame + sizeof header;
    if (m_mode != ZevoTalkMode::Hbn) {
        m_received.Push(frame, sizeof header + header.length);
        return;
    }
    // Each sub-frame becomes a block with its own copy of the header, so Play sees one layout in
    // all modes. A 680-byte payload yields offsets 20 and 360, hence two blocks.
    std::vector<size_t> audio;
    if (!SplitHbnPayload(payload, header.length, m_hbn, audio)) return;
    // Stored before the first push, because the playback thread opens its output with this rate on
    // the first block.
    m_hbnRate = m_hbn.sampleRate;
    uint8_t block[sizeof(ZTalkFrameHeader) + kHbnAudioBytes];
    ZTalkFrameHeader sub = header;
    sub.length = kHbnAudioBytes;
    std::memcpy(block, &sub, sizeof sub);
    for (size_t at : audio) {
        std::memcpy(block + sizeof sub, payload + at, kHbnAudioBytes);
        m_received.Push(block, sizeof block);
    }
}

bool CZTalk::OpenPlayback() {
    // One attempt per talk: after a failure later blocks are dropped instead of opening the device
    // again each time.
    if (m_playbackTried) return m_playback.IsOpen();
    m_playbackTried = true;
    switch (m_mode) {
    case ZevoTalkMode::Pcm16k:
        return m_playback.Open(1280, 16000) == kTalkOk;
    case ZevoTalkMode::Hbn:
        // Sizes are in decoded bytes: 320 A-law codes become 640 bytes of 16-bit samples.
        return m_playback.Open(2 * kHbnAudioBytes, m_hbnRate.load()) == kTalkOk;
    default:
        return m_playback.Open(320, 8000) == kTalkOk;
    }
}

void CZTalk::PlayDah(const uint8_t* payload, uint32_t length) {
    if (m_adapter == nullptr) {
        m_adapter = CreateTalkAdapter("ZevoPlayCtrlDAH");
        if (m_adapter == nullptr) return;  // tried again with the next block
        m_adapter->OpenAudio(1, 8000, static_cast<int32_t>(length));
    }
    m_adapter->InputAudio(payload, static_cast<int32_t>(length), 1, 8000);
}

void CZTalk::Play(const std::vector<uint8_t>& block) {
    // Also keeps the unsigned subtraction below from wrapping.
    if (block.size() < sizeof(ZTalkFrameHeader)) return;
    const uint32_t length = static_cast<uint32_t>(block.size() - sizeof(ZTalkFrameHeader));
    const uint8_t* payload = block.data() + sizeof(ZTalkFrameHeader);
    if (m_mode == ZevoTalkMode::Dah) {
        PlayDah(payload, length);
        return;
    }
    if (!OpenPlayback()) return;  // no output: the blocks are dropped
    const uint32_t chunk = m_mode == ZevoTalkMode::Pcm16k ? 1280 : m_mode == ZevoTalkMode::Hbn ? kHbnAudioBytes : 160;
    std::vector<int16_t> pcm(chunk);
    // Only whole chunks are played: 400 A-law bytes in chunks of 160 play from 0 and 160, and the
    // last 80 are dropped.
    for (uint32_t at = 0; at + chunk <= length; at += chunk) {
        if (m_mode == ZevoTalkMode::Pcm16k) {
            m_playback.Write(payload + at);
        } else {
            DecodeAlaw(payload + at, chunk, pcm.data());
            m_playback.Write(reinterpret_cast<const uint8_t*>(pcm.data()));
        }
    }
}
