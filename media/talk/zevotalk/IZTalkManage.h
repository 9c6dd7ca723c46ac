#pragma once
// Talk to several devices at once and listen to one of them (the voicer).
// The slot order is the contract between modules.
#include <cstdint>

class IZTalkManage {
public:
    // 1 when the new listener became the voicer, 0 when it exists or another
    // is the voicer; 4002, 4003, 4006 or 4009 on failure.
    virtual int32_t AddListen(const char* ip, int32_t port, const char* deviceId) = 0;
    // One device's listener, or every listener for null. Once it returns, the
    // removed listeners are never called again.
    virtual int32_t DelListen(const char* deviceId) = 0;
    // The listener to hear; null for none; an unknown id changes nothing.
    virtual int32_t SetVoicer(const char* deviceId) = 0;
    virtual int32_t Release() = 0;
    virtual int32_t IsListening(const char* deviceId) = 0;
    // The voicer's device id (valid while it is the voicer), or null.
    virtual const char* GetVoicer() = 0;

protected:
    virtual ~IZTalkManage() = default;
};
