#pragma once
// A talk with one device channel: the microphone to the device, the device's
// audio to the speakers. The slot order is the contract between modules.
#include <cstdint>
#include <string>

class IZTalkBase {
public:
    // 0, or 4008 when no talk client context can be made.
    virtual int32_t Init() = 0;
    virtual void Uninit() = 0;
    // 0 or a code of TalkErrors.h.
    virtual int32_t StartTalk(const char* ip, int32_t port, const char* puId, int32_t channel,
                              std::string adapterName) = 0;
    virtual int32_t StopTalk() = 0;
    // The new reference count; the last release destroys the object.
    virtual int32_t Release() = 0;
    // Non-zero drops the received audio from the next frame on.
    virtual void SetRecvMute(int32_t mute) = 0;

protected:
    virtual ~IZTalkBase() = default;
};
