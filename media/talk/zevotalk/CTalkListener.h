#pragma once
// One device the manager talks to: its own connection in direct mode with
// G.711 A-law at 8000 Hz, and whether its audio is the one heard.
#include <atomic>
#include <string>

#include "talk/koltalk/KolTalk.h"

class CTalkListener {
public:
    using FrameSink = void (*)(const uint8_t* frame, void* user);

    CTalkListener(std::string deviceId, FrameSink sink, void* sinkUser);
    // Closes the connection: no callback runs once this returns.
    ~CTalkListener();
    CTalkListener(const CTalkListener&) = delete;
    CTalkListener& operator=(const CTalkListener&) = delete;

    // Connects; false when no context or no connection can be had.
    bool Open(const char* ip, uint16_t port);
    int Send(uint8_t* frame);
    void SetVoicer(bool voicer) { m_voicer = voicer; }
    const std::string& DeviceId() const { return m_deviceId; }

private:
    static int OnData(kol_talk_handle handle, const uint8_t* frame, void* user);

    std::string m_deviceId;
    FrameSink m_sink;
    void* m_sinkUser;
    bool m_hasContext = false;
    std::atomic<kol_talk_handle> m_handle{nullptr};
    std::atomic<bool> m_voicer{false};
};
