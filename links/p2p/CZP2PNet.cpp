/*
 * Brings a service up in a fixed order, shared client, port manager, then the threads that use
 * both, and takes it down in reverse. A registration goes from the caller through m_queue to the
 * register thread, which passes it to the manager; the mapping thread polls that manager and
 * delivers its events. m_queueLock covers only the queue and its timestamp, so neither loop holds
 * it while calling the manager.
 */
#include "p2p/CZP2PNet.h"

#include <cstring>
#include <vector>

#include "common/LogWrite.h"
#include "p2p/CTunnelClientUsers.h"
#include "platform/Clock.h"

namespace p2p {

namespace {

constexpr uint32_t kPassMs = 100;
constexpr uint32_t kBatchMs = 500;
constexpr uint32_t kServerCheckMs = 1000;
constexpr uint32_t kServerTroublePauseMs = 2000;
// One byte of the event's array stays free for the terminating zero.
constexpr size_t kDeviceIdMax = sizeof(ZP2PPortEvent::deviceId) - 1;

uint32_t NowMs() { return SystemClock().TickMs(); }

}  // namespace

CZP2PNet* CZP2PNet::Open(ZP2PPortCallback callback, void* user, const P2PServerEndpoint& server) {
    CZP2PNet* service = new CZP2PNet(callback, user);
    if (service == nullptr) return nullptr;
    if (!service->Start(server)) {
        service->Release();
        return nullptr;
    }
    return service;
}

CZP2PNet::~CZP2PNet() {
    // Both loops use m_manager and m_client, so they must have ended before either goes. This also
    // cleans up after a Start that failed halfway, with one thread already running.
    RequestStop();
    JoinThreads();
    // No callback comes any more: the tunnel ports close with their devices.
    m_manager.reset();
    if (m_client != nullptr) CTunnelClientUsers::Instance().Release();
}

bool CZP2PNet::Start(const P2PServerEndpoint& server) {
    m_client = CTunnelClientUsers::Instance().Acquire(server.host, server.port);
    if (m_client == nullptr) return false;
    m_manager = std::make_unique<CManagerDevMapPort>(*m_client);
    m_latestRegistrationMs = NowMs();
    return StartNamedThread("p2p-mapping", [this] { MappingLoop(); }) &&
           StartNamedThread("p2p-register", [this] { RegistrationLoop(); });
}

int32_t CZP2PNet::Register(const char* deviceId, int32_t devicePort) {
    if (deviceId == nullptr || *deviceId == '\0' || std::strlen(deviceId) > kDeviceIdMax || devicePort <= 0 ||
        devicePort > 65535) {
        return kP2PBadRegistration;
    }
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_latestRegistrationMs = NowMs();
    m_queue.emplace(deviceId, static_cast<uint16_t>(devicePort));
    return 0;
}

void CZP2PNet::MappingLoop() {
    while (!WaitForStop(kPassMs)) {
        std::vector<ZP2PPortEvent> events = m_manager->Poll(NowMs());
        for (ZP2PPortEvent& event : events) {
            // A stop takes effect between two callbacks; the remaining events of this pass are
            // dropped.
            if (WaitForStop(0)) return;
            if (m_callback != nullptr) m_callback(&event, m_user);
        }
    }
}

void CZP2PNet::RegistrationLoop() {
    uint32_t lastServerCheck = NowMs();
    while (!WaitForStop(kPassMs)) {
        HandOver();
        if (NowMs() - lastServerCheck > kServerCheckMs) {
            const int status = m_client->ServerStatus();
            if (status != 1) {
                LogWrite("Query P2P Server status error[%d]\r\n", status);
                if (WaitForStop(kServerTroublePauseMs)) return;
            }
            lastServerCheck = NowMs();
        }
    }
}

void CZP2PNet::HandOver() {
    std::set<std::pair<std::string, uint16_t>> batch;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Each Register restarts the wait: calls at 0 and 400 ms go out together, after 900 ms.
        // The unsigned difference survives a tick wrap: 0x200 - 0xFFFFFF00 is 768.
        if (NowMs() - m_latestRegistrationMs <= kBatchMs) return;
        batch.swap(m_queue);
        m_latestRegistrationMs = NowMs();
    }
    for (const auto& registration : batch) m_manager->AddDevicePort(registration.first, registration.second);
}

}  // namespace p2p
