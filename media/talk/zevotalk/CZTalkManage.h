#pragma once
// The talk manager: one capture sent to every listening device, the voicer's
// audio played. Threads: the caller's (every operation), the capture delivery
// thread (frame writer, takes the listener mutex), koltalk's loop thread
// (receive path, the queue's own mutex), the playback thread.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "talk/zevotalk/CAudioCodec.h"
#include "talk/zevotalk/CTalkListener.h"
#include "talk/zevotalk/CTalkPlayer.h"
#include "talk/zevotalk/CWaveCapture.h"
#include "talk/zevotalk/IZTalkManage.h"
#include "talk/zevotalk/TalkBlockQueue.h"

class CZTalkManage : public IZTalkManage {
public:
    CZTalkManage() = default;

    int32_t AddListen(const char* ip, int32_t port, const char* deviceId) override;
    int32_t DelListen(const char* deviceId) override;
    int32_t SetVoicer(const char* deviceId) override;
    int32_t Release() override;
    int32_t IsListening(const char* deviceId) override;
    const char* GetVoicer() override;

    void AddRef() { m_references.fetch_add(1); }

protected:
    ~CZTalkManage() override;

private:
    static void OnCaptured(uint32_t number, uint32_t timeMs, const uint8_t* data, uint32_t bytes, void* user);
    static void OnVoicerFrame(const uint8_t* frame, void* user);
    void Play(const std::vector<uint8_t>& block);
    bool StartSound();
    void StopSound();

    std::atomic<int32_t> m_references{1};
    std::mutex m_listenerMutex;
    std::map<std::string, std::unique_ptr<CTalkListener>> m_listeners;  // by device id, byte order
    CTalkListener* m_voicer = nullptr;                                  // under m_listenerMutex
    std::vector<uint8_t> m_sendBuffer;                                  // delivery thread
    CWaveCapture m_capture;
    CAudioCodec m_playback;
    CTalkBlockQueue m_received;
    CTalkPlayer m_player;
    bool m_soundStarted = false;
    int32_t m_startError = 0;
};
