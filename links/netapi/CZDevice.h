#pragma once
// A device handle of kol_net_api: one device-configuration object logged in to
// one device, in the call or on a login thread of its own, and the caller's
// event and login records.
#include <condition_variable>
#include <mutex>
#include <string>

#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "common/ZThreadOwner.h"
#include "device/INotifyEventCB.h"
#include "netapi/KolNetApi.h"

class IDeviceConfig;

class CZDevice : public TavUnknownImpl<INotifyEventCB>, private CZThreadOwner {
public:
    // Null when no device-configuration object can be made.
    static CZDevice* Create(const char* ip, uint16_t port, const char* user, const char* password,
                            const KolNetEventRecord* events, const KolNetLoginOptions& options);

    // Synchronous login: 0 or the device-configuration object's code.
    int32_t LoginNow(int timeoutMs);
    // Starts the login thread; false when it cannot start.
    bool StartLoginThread();
    // Stops the login thread (waiting for its current attempt) and logs out.
    void Logout();

    int32_t OnEvent(int channel, int kind, int type, const void* data, int length) override;

    IDeviceConfig* Config() const { return m_config; }
    const std::string& Ip() const { return m_ip; }

    // First wait after a failed background attempt, and the longest one.
    static constexpr int kFirstRetryMs = 10;
    static constexpr int kLongestRetryMs = 2000;
    // How long one background attempt may take.
    static constexpr int kAttemptTimeoutMs = 2000;

private:
    CZDevice(IDeviceConfig* config, const char* ip, uint16_t port, const char* user, const char* password,
             const KolNetEventRecord* events, const KolNetLoginOptions& options);
    ~CZDevice() override;

    void LoginLoop();
    void Complete(int32_t stopped, int32_t result);

    IDeviceConfig* m_config;
    std::string m_ip;
    uint16_t m_port;
    std::string m_user;
    std::string m_password;
    KolNetEventRecord m_events{};
    KolNetLoginOptions m_options{};
};
