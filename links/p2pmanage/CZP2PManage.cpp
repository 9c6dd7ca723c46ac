/*
 * Shares one reference-counted manager across the process and answers mapping queries from events
 * the service has pushed. RegNetPort passes a pair to the service and, once accepted, makes the
 * device's record; the callback fills that record and GetMapAddr copies from it without asking the
 * service. One lock guards the instance and its count, m_lock the device map shared with the
 * callback.
 */
#include "p2pmanage/CZP2PManage.h"

#include <cstring>
#include <new>

#include "common/DebugPrintf.h"

namespace {

// The process-wide instance and the lock that serialises its creation and its end.
std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
}
CZP2PManage*& Instance() {
    static CZP2PManage* instance = nullptr;
    return instance;
}

// Copies a text field up to and including its terminating zero, at most `size` bytes.
void CopyField(char* to, const char* from, size_t fromSize, size_t size) {
    const size_t length = strnlen(from, fromSize);
    std::memcpy(to, from, length < size ? length + 1 : size);
}

}  // namespace

IZP2PManage* CZP2PManage::Acquire() {
    std::lock_guard<std::mutex> guard(InstanceLock());
    if (Instance() != nullptr) {
        ++Instance()->m_refCount;
        return Instance();
    }
    // Its count starts at 1, which is this caller's reference, so only later calls add one.
    auto* manager = new (std::nothrow) CZP2PManage();  // owned by its reference count
    if (manager == nullptr) return nullptr;
    Instance() = manager;
    DebugPrintf("*******************%s\n", "CZP2PManage::Init");
    // The manager is returned even when this gives null; RegNetPort then answers kP2PNotOpen.
    manager->m_service = TavOpenP2PService(&CZP2PManage::OnP2PCBFunc, manager);
    return manager;
}

CZP2PManage::CZP2PManage() = default;

CZP2PManage::~CZP2PManage() {
    DebugPrintf("====================)%s\n", "CZP2PManage::~CZP2PManage");
    if (m_service != nullptr) {
        DebugPrintf("*******************%s\n", "CZP2PManage::Uninit");
        // The members still exist here, so a callback running until the close can use the map and
        // its lock.
        TavCloseP2PService(m_service);  // no callback comes after this
        m_service = nullptr;
    }
}

int32_t CZP2PManage::Release() {
    {
        std::lock_guard<std::mutex> guard(InstanceLock());
        const int32_t count = --m_refCount;
        if (count > 0) return count;
        // Cleared under the same lock as the count, so a concurrent Acquire makes a new manager
        // instead of reviving this one.
        if (Instance() == this) Instance() = nullptr;
    }
    delete this;
    return 0;
}

int32_t CZP2PManage::RegNetPort(const char* deviceId, uint16_t devicePort, int32_t) {
    if (m_service == nullptr) return kP2PNotOpen;
    if (deviceId != nullptr) {
        std::lock_guard<std::mutex> guard(m_lock);
        auto device = m_devices.find(deviceId);
        if (device != m_devices.end()) {
            const ZP2PPortEvent* event = device->second->Find(devicePort);
            // A record with state 0 falls through, so a lost mapping goes to the service again.
            if (event != nullptr && event->localPort > 0 && event->state == 1) return 0;  // mapped already
        }
    }
    const int32_t result = TavRegNetPort(m_service, deviceId, devicePort);
    if (result != 0) {
        DebugPrintf("%s : TavRegNetPort [%d]\n", "CZP2PManage::RegNetPort", result);
        return kP2PRegisterRefused;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    auto& device = m_devices[deviceId];
    // A device's second port reuses the record, keeping the events of the first.
    if (!device) device = std::make_unique<CP2PDevInfo>();
    return 0;
}

int32_t CZP2PManage::GetMapAddr(const char* deviceId, uint16_t devicePort, ZP2PMapAddr* out) {
    if (deviceId == nullptr) return kP2PUnknownDevice;
    std::lock_guard<std::mutex> guard(m_lock);
    auto device = m_devices.find(deviceId);
    if (device == m_devices.end()) return kP2PUnknownDevice;
    const ZP2PPortEvent* event = device->second->Find(devicePort);
    if (event == nullptr) return kP2PNoMapping;
    // A null `out` just asks whether an event arrived; 0 comes back for a lost mapping too, so
    // callers check the state.
    if (out == nullptr) return 0;
    CopyField(out->deviceId, event->deviceId, sizeof(event->deviceId), sizeof(out->deviceId));
    CopyField(out->localAddress, event->localAddress, sizeof(event->localAddress), sizeof(out->localAddress));
    out->localPort = static_cast<uint16_t>(event->localPort);
    out->devicePort = static_cast<uint16_t>(event->devicePort);
    out->state = static_cast<uint16_t>(event->state);
    return 0;
}

void CZP2PManage::UnusedMapAddr(const char*, uint16_t) {}

int32_t CZP2PManage::OnP2PCBFunc(ZP2PPortEvent* event, void* user) {
    if (event != nullptr && user != nullptr) static_cast<CZP2PManage*>(user)->OnPortEvent(*event);
    return 1;
}

void CZP2PManage::OnPortEvent(const ZP2PPortEvent& event) {
    // One zero byte longer than the field, so an id that fills it still ends.
    char deviceId[sizeof(event.deviceId) + 1] = {};
    std::memcpy(deviceId, event.deviceId, sizeof(event.deviceId));
    DebugPrintf("====)%s %s port = %d[%d] %d\n", "CZP2PManage::OnP2PCBFunc", deviceId, event.localPort,
                event.devicePort, event.state);
    std::lock_guard<std::mutex> guard(m_lock);
    auto device = m_devices.find(deviceId);
    if (device == m_devices.end()) return;  // not registered here
    device->second->Store(event);
}
