#pragma once
// The two-way talk with the device of one play window, through the
// process-wide talk object: at most one talk; starting another stops it.
#include <cstdint>
#include <string>

#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"

class IZTalkBase;

class CVoiceIntercom : public TavUnknownImpl<ITavUnknown> {
public:
    static CVoiceIntercom* Create() { return new CVoiceIntercom(); }

    // Talks to the channel's device at host:port; 0 or the talk object's code (4008: no talk object).
    int StartIntercom(const std::string& host, const std::string& channelId, const std::string& adapter);
    void StopIntercom();
    bool IsTalkingTo(const std::string& channelId) const;
    bool IsTalking() const { return !m_deviceId.empty(); }
    // Where the talk goes; the device's own port unless a test points it elsewhere.
    void SetPort(int port) { m_port = port; }

private:
    CVoiceIntercom();
    ~CVoiceIntercom() override;

    IZTalkBase* m_talk = nullptr;
    std::string m_deviceId;
    int m_channel = -1;
    int m_port;
};
