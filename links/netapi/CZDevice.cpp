/*
 * Logs in to one device, either in the caller's thread through LoginNow or by repeated attempts on
 * a login thread, and passes device events to the caller's record. Both ways run LoginNow on the
 * same configuration object, which this class owns and releases. Logout ends the thread before it
 * logs out, and the destructor goes through it too, so the object outlives the attempts made on
 * it.
 */
#include "netapi/CZDevice.h"

#include <algorithm>
#include <chrono>

#include "common/DebugPrintf.h"
#include "common/LogWrite.h"
#include "device/DeviceErrors.h"
#include "device/IDeviceConfig.h"
#include "device/ZevoDevice.h"

namespace {

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

long long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

CZDevice* CZDevice::Create(const char* ip, uint16_t port, const char* user, const char* password,
                           const KolNetEventRecord* events, const KolNetLoginOptions& options) {
    IDeviceConfig* config = CreateDevConfig();
    if (!config) return nullptr;
    auto* device = new CZDevice(config, ip, port, user, password, events, options);
    if (!device) config->Release();
    return device;
}

CZDevice::CZDevice(IDeviceConfig* config, const char* ip, uint16_t port, const char* user, const char* password,
                   const KolNetEventRecord* events, const KolNetLoginOptions& options)
    : m_config(config),
      m_ip(TextOrEmpty(ip)),
      m_port(port),
      m_user(TextOrEmpty(user)),
      m_password(TextOrEmpty(password)),
      m_options(options) {
    if (events) m_events = *events;
}

CZDevice::~CZDevice() {
    Logout();
    m_config->Release();
}

int32_t CZDevice::LoginNow(int timeoutMs) {
    int32_t result = m_config->Login(m_ip.c_str(), m_port, m_user.c_str(), m_password.c_str(), timeoutMs);
    // Events are registered for only after a login, and a failed registration counts as a failed
    // login.
    if (result == 0) result = m_config->RegisterNotify(this);
    return result;
}

bool CZDevice::StartLoginThread() {
    // A stop left over from an earlier Logout would end the new loop at its first check.
    ResetStopRequest();
    return StartNamedThread("kol_net_login", [this] { LoginLoop(); });
}

void CZDevice::LoginLoop() {
    const auto started = std::chrono::steady_clock::now();
    int waitMs = kFirstRetryMs;
    bool loggedIn = false;
    int32_t refusal = 0;
    while (WaitForStop(0) == 0) {
        const int32_t result = LoginNow(kAttemptTimeoutMs);
        DebugPrintf("--------------------------------=open device time=%lld, %s\n", ElapsedMs(started), m_ip.c_str());
        if (result == 0) {
            loggedIn = true;
            break;
        }
        // A refused user stays refused: trying again only knocks on the device.
        if (result == ZDEV_ERR_LOGIN || result == ZDEV_ERR_ARGUMENT) {
            refusal = result;
            break;
        }
        if (WaitForStop(static_cast<uint32_t>(waitMs)) != 0) break;
        // The waits grow 10, 20, 40 and so on to 1280, then stay at 2000, since 2560 is over the
        // limit.
        waitMs = std::min(waitMs * 2, kLongestRetryMs);
    }
    // Reports (0, 0) after a login, (1, code) after a refusal and (1, 0) when a stop ended the
    // loop.
    Complete(loggedIn ? 0 : 1, refusal);
}

void CZDevice::Complete(int32_t stopped, int32_t result) {
    if (!m_options.completion) return;
    KolNetEvent event{0, stopped, result, nullptr};
    KolNetCallbackRecord record{m_options.user, m_options.completion};
    m_options.completion(&record, &event);
}

void CZDevice::Logout() {
    const auto started = std::chrono::steady_clock::now();
    if (Started()) {
        RequestStop();
        // Joined before the logout below, or an attempt still running could log in again after it.
        JoinThreads();
        DebugPrintf("######################=%lld, ip=%s\n", ElapsedMs(started), m_ip.c_str());
    }
    m_config->Logout();
}

int32_t CZDevice::OnEvent(int, int kind, int type, const void* data, int length) {
    if (!m_events.callback) return 0;
    KolNetEvent event{kind, type, length, data};
    m_events.callback(&m_events, &event);
    return 0;
}
