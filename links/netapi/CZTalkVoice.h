#pragma once
// A talk handle of kol_net_api: one direct talk connection to a device's talk
// port. Frames the caller sends get the talk frame header (its own counter,
// time 0); frames the device sends reach the caller as media frames.
#include <atomic>
#include <cstdint>
#include <string>

#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "netapi/KolNetApi.h"
#include "talk/koltalk/KolTalk.h"

class CZTalkVoice : public TavUnknownImpl<ITavUnknown> {
public:
    // Null when the connection cannot be started.
    static CZTalkVoice* Open(const std::string& ip, uint16_t port, const KolNetAudioFormat* format,
                             KolNetTalkCallback callback, void* user);

    // 0 sent, or dropped before the device accepted; -1 when the talk failed,
    // or for this frame alone when it is longer than a talk frame can carry.
    int Send(const void* data, int length);

    // The connections' callbacks, on the talk loop.
    static const TalkCallbacks& Callbacks();

    // The device's talk account and this audio format go into the request.
    static constexpr uint8_t kAudioWord[4] = {0, 1, 1, 16};

private:
    CZTalkVoice(KolNetTalkCallback callback, void* user);
    ~CZTalkVoice() override;

    static int OnData(kol_talk_handle handle, const uint8_t* frame, void* user);
    static int OnError(kol_talk_handle handle, void* user);

    KolNetTalkCallback m_callback;
    void* m_user;
    KolNetAudioFormat m_format{};
    kol_talk_handle m_talk = nullptr;
    std::atomic<uint32_t> m_counter{0};
    std::atomic<bool> m_failed{false};
    bool m_loopHeld = false;
};
