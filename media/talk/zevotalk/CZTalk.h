#pragma once
// One talk: captures, encodes by the device's mode and sends through koltalk;
// plays what the device sends. Threads: the caller's (every operation), the
// capture delivery thread (send path), koltalk's loop thread (receive path),
// the playback thread.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "talk/koltalk/KolTalk.h"
#include "talk/zevotalk/CAudioCodec.h"
#include "talk/zevotalk/CReconnectBackoff.h"
#include "talk/zevotalk/CTalkPlayer.h"
#include "talk/zevotalk/CWaveCapture.h"
#include "talk/zevotalk/G722Encoder.h"
#include "talk/zevotalk/HbnSubFrames.h"
#include "talk/zevotalk/IZTalkBase.h"
#include "talk/zevotalk/TalkBlockQueue.h"
#include "talk/zevotalk/TalkModes.h"

class IZevoPlayCtrl;

class CZTalk : public IZTalkBase {
public:
    explicit CZTalk(IClock& clock = SystemClock());

    int32_t Init() override;
    void Uninit() override;
    int32_t StartTalk(const char* ip, int32_t port, const char* puId, int32_t channel,
                      std::string adapterName) override;
    int32_t StopTalk() override;
    int32_t Release() override;
    void SetRecvMute(int32_t mute) override;

    void AddRef() { m_references.fetch_add(1); }
    // Frames dropped because the received backlog passed 50 blocks.

    static constexpr size_t kSendBufferBytes = 1456;

protected:
    ~CZTalk() override;

private:
    static void OnCaptured(uint32_t number, uint32_t timeMs, const uint8_t* data, uint32_t bytes, void* user);
    static int OnData(kol_talk_handle handle, const uint8_t* frame, void* user);
    static int OnConnected(kol_talk_handle handle, void* user);
    void Send(uint32_t number, uint32_t timeMs, const uint8_t* data, uint32_t bytes);
    void Receive(const uint8_t* frame);
    void Play(const std::vector<uint8_t>& block);
    void PlayDah(const uint8_t* payload, uint32_t length);
    bool OpenPlayback();
    kol_talk_handle OpenConnection();
    // Under m_sendMutex.
    void Reconnect();

    std::atomic<int32_t> m_references{1};
    kol_talk_context m_context = nullptr;

    // The connection: changed under m_sendMutex by the caller and the send path;
    // m_current is what the receive path compares frames' handles with.
    std::mutex m_sendMutex;
    kol_talk_handle m_handle = nullptr;
    std::atomic<kol_talk_handle> m_current{nullptr};
    std::vector<uint8_t> m_sendBuffer;
    CReconnectBackoff m_backoff;
    std::atomic<bool> m_accepted{false};
    CG722Encoder m_encoder;  // this talk's own prediction state

    CWaveCapture m_capture;
    CTalkBlockQueue m_received;
    CTalkPlayer m_player;
    CAudioCodec m_playback;
    bool m_playbackTried = false;        // playback thread only
    IZevoPlayCtrl* m_adapter = nullptr;  // playback thread, then StopTalk
    HbnFormat m_hbn;                     // receive path
    std::atomic<uint32_t> m_hbnRate{0};  // the kept header's rate, for the playback thread

    ZevoTalkMode m_mode = ZevoTalkMode::ALaw;
    std::string m_adapterName;
    TalkMediaInfo m_media{};
    TalkCallbacks m_callbacks{};
    std::string m_ip;
    uint16_t m_port = 0;
    std::atomic<bool> m_recvMute{false};
    std::atomic<bool> m_stop{true};
};
