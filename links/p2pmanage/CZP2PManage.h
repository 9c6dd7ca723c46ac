#pragma once
// The process's one P2P manager: opens the P2P service of ZevoNetP2P once,
// passes registrations on to it and keeps the latest port event of every
// registered port. Its lock is never held while calling the service; the
// service's callback takes it on the service's mapping thread.
#include "p2p/ZevoNetP2P.h"
#include "p2pmanage/CP2PDevInfo.h"
#include "p2pmanage/IZP2PManage.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class ITavUnknown;

class CZP2PManage : public IZP2PManage {
public:
    // The instance with one more reference, created (its service opened) on the first call.
    static IZP2PManage* Acquire();

    int32_t Release() override;
    int32_t RegNetPort(const char* deviceId, uint16_t devicePort, int32_t unused) override;
    int32_t GetMapAddr(const char* deviceId, uint16_t devicePort, ZP2PMapAddr* out) override;
    void UnusedMapAddr(const char* deviceId, uint16_t devicePort) override;

    // The service's callback (user = the manager); always 1.
    static int32_t OnP2PCBFunc(ZP2PPortEvent* event, void* user);

private:
    CZP2PManage();
    ~CZP2PManage() override;
    void OnPortEvent(const ZP2PPortEvent& event);

    std::atomic<int32_t> m_refCount{1};
    ITavUnknown* m_service = nullptr;  // null when the service did not open
    std::mutex m_lock;                 // the devices
    std::map<std::string, std::unique_ptr<CP2PDevInfo>> m_devices;
};
