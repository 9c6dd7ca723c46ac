/*
 * Sends one microphone capture to several devices and plays the audio of the one chosen as voicer.
 * The first AddListen starts capture, output and player, and the DelListen that empties the map
 * stops them. OnCaptured encodes a block once and sends it to each listener under m_listenerMutex,
 * while OnVoicerFrame only queues frames for Play on the playback thread. Sound is started and
 * stopped outside that mutex, and m_soundStarted has no lock of its own, so AddListen and
 * DelListen must not run at the same time.
 */
#include "talk/zevotalk/CZTalkManage.h"

#include <cstring>

#include "common/StringUtil.h"
#include "talk/zevotalk/G711ALaw.h"
#include "talk/zevotalk/TalkErrors.h"
#include "talk/zevotalk/ZevoTalkGlobals.h"

namespace {
constexpr uint32_t kBlockBytes = 320;  // 20 ms at 8000 Hz
// One code per 16-bit sample of a block: 320 / 2 = 160.
constexpr uint32_t kALawChunk = 160;
constexpr size_t kManageSendBufferBytes = 1456;
}  // namespace

// Removes every listener and stops the sound while the members their threads use still exist.
CZTalkManage::~CZTalkManage() { DelListen(nullptr); }

int32_t CZTalkManage::Release() {
    int32_t left = m_references.fetch_sub(1) - 1;
    if (left > 0) return left;
    ForgetGlobalTalkManage(this);
    delete this;
    return 0;
}

bool CZTalkManage::StartSound() {
    if (m_soundStarted) return true;
    // Sized before the capture opens, because OnCaptured ignores blocks while the buffer is short.
    m_sendBuffer.assign(kManageSendBufferBytes, 0);
    if (m_capture.Open(OnCaptured, this, 8000, kBlockBytes) != kTalkOk) {
        m_startError = kTalkStart;
        return false;
    }
    if (m_playback.Open(kBlockBytes, 8000) != kTalkOk) {
        // Undone so that m_soundStarted being false means neither device is open, and the next
        // AddListen can start afresh.
        m_capture.Close();
        m_startError = kTalkDeviceOpen;
        return false;
    }
    m_player.Start("talk_mng_play", m_received, [this](const std::vector<uint8_t>& block) { Play(block); });
    m_soundStarted = true;
    return true;
}

void CZTalkManage::StopSound() {
    // Called without the listener mutex: the frame writer may be waiting for it.
    m_capture.Close();
    // Play writes to the output on the player's thread, so the player ends before the output
    // closes.
    m_player.Stop();
    m_playback.Close();
    m_sendBuffer.clear();
    m_received.Clear();
    m_soundStarted = false;
}

// Returns 1 when the new listener became the voicer, 0 when it was added beside one or its id was
// already listed, and otherwise an error code.
int32_t CZTalkManage::AddListen(const char* ip, int32_t port, const char* deviceId) {
    if (ip == nullptr || port < 1 || port > 65535) return kTalkBadArgument;
    const std::string id = TextOrEmpty(deviceId);
    if (!StartSound()) return m_startError;
    {
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        // A known id keeps its existing connection; the address given now is ignored.
        if (m_listeners.count(id) != 0) return 0;
    }
    // Opened without the mutex, so a slow connect does not hold up sending to the other listeners.
    auto listener = std::make_unique<CTalkListener>(id, OnVoicerFrame, this);
    if (!listener->Open(ip, static_cast<uint16_t>(port))) {
        listener.reset();
        bool none;
        {
            std::lock_guard<std::mutex> lock(m_listenerMutex);
            none = m_listeners.empty();
        }
        if (none) StopSound();  // what was started for this listener is undone
        return kTalkOpenFailed;
    }
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    // Taken before the move empties the pointer; the listener itself stays at the same address
    // inside the map.
    CTalkListener* added = listener.get();
    m_listeners.emplace(id, std::move(listener));
    if (m_voicer != nullptr) return 0;
    m_voicer = added;
    added->SetVoicer(true);
    return 1;
}

int32_t CZTalkManage::DelListen(const char* deviceId) {
    std::vector<std::unique_ptr<CTalkListener>> removed;
    bool empty;
    {
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        // Null removes all listeners; an unknown id removes none and still returns 0.
        if (deviceId == nullptr) {
            for (auto& entry : m_listeners) removed.push_back(std::move(entry.second));
            m_listeners.clear();
            m_voicer = nullptr;
        } else {
            auto found = m_listeners.find(deviceId);
            if (found != m_listeners.end()) {
                if (m_voicer == found->second.get()) m_voicer = nullptr;
                removed.push_back(std::move(found->second));
                m_listeners.erase(found);
            }
        }
        for (auto& listener : removed) listener->SetVoicer(false);
        empty = m_listeners.empty();
        // Closing here, under the mutex, keeps the frame writer from sending
        // through a listener that is going.
        removed.clear();
    }
    // Left until the mutex is released: closing the capture while holding it could wait for a
    // delivery thread that is itself waiting for the mutex.
    if (empty && m_soundStarted) StopSound();
    return 0;
}

int32_t CZTalkManage::SetVoicer(const char* deviceId) {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    if (deviceId == nullptr) {
        if (m_voicer != nullptr) m_voicer->SetVoicer(false);
        m_voicer = nullptr;
        return 0;
    }
    auto found = m_listeners.find(deviceId);
    // An unknown id leaves the present voicer in place; only null leaves none.
    if (found == m_listeners.end() || found->second.get() == m_voicer) return 0;
    // The old voicer is switched off before the new one is switched on, so two devices are never
    // voicer together.
    if (m_voicer != nullptr) m_voicer->SetVoicer(false);
    m_voicer = found->second.get();
    m_voicer->SetVoicer(true);
    return 0;
}

int32_t CZTalkManage::IsListening(const char* deviceId) {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    // Uses the same TextOrEmpty mapping as AddListen, so both look up the same key.
    return m_listeners.count(TextOrEmpty(deviceId)) != 0 ? 1 : 0;
}

const char* CZTalkManage::GetVoicer() {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    return m_voicer != nullptr ? m_voicer->DeviceId().c_str() : nullptr;
}

void CZTalkManage::OnCaptured(uint32_t number, uint32_t timeMs, const uint8_t* data, uint32_t bytes, void* user) {
    auto* manage = static_cast<CZTalkManage*>(user);
    std::vector<uint8_t>& frame = manage->m_sendBuffer;
    // The loop below reads 320 bytes, so shorter blocks are refused; an empty buffer means the
    // sound is stopped.
    if (frame.size() < kManageSendBufferBytes || bytes < kBlockBytes) return;
    ZTalkFrameHeader header{kTalkMagic, number, timeMs, kALawChunk};
    uint8_t* payload = frame.data() + sizeof header;
    for (uint32_t i = 0; i < kALawChunk; ++i)
        payload[i] = LinearToAlaw(static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    // Taken after encoding, so callers wait only for the sends.
    std::lock_guard<std::mutex> lock(manage->m_listenerMutex);
    for (auto& entry : manage->m_listeners) {
        // Each send may turn the header to network order: it is written afresh.
        std::memcpy(frame.data(), &header, sizeof header);
        entry.second->Send(frame.data());
    }
}

// Does not take m_listenerMutex, so DelListen can close a listener under that mutex without
// blocking this callback.
void CZTalkManage::OnVoicerFrame(const uint8_t* frame, void* user) {
    auto* manage = static_cast<CZTalkManage*>(user);
    ZTalkFrameHeader header;
    std::memcpy(&header, frame, sizeof header);
    manage->m_received.Push(frame, sizeof header + header.length);
}

void CZTalkManage::Play(const std::vector<uint8_t>& block) {
    if (block.size() < sizeof(ZTalkFrameHeader) || !m_playback.IsOpen()) return;
    const uint8_t* payload = block.data() + sizeof(ZTalkFrameHeader);
    const size_t length = block.size() - sizeof(ZTalkFrameHeader);
    int16_t pcm[kALawChunk];
    // Each 160 codes decode to the 320 bytes the output was opened with; a shorter rest is
    // dropped.
    for (size_t at = 0; at + kALawChunk <= length; at += kALawChunk) {
        DecodeAlaw(payload + at, kALawChunk, pcm);
        m_playback.Write(reinterpret_cast<const uint8_t*>(pcm));
    }
}
