#pragma once
// One open P2P service: its registrations wait in a queue (keyed by device
// and port, so two ports of one device are both kept) until 500 ms have
// passed since the latest one, then go to the port manager. Two threads:
// "p2p-mapping" passes over the ports every 100 ms and calls the service's
// callback with the events, holding no lock; "p2p-register" hands the queue
// over and checks the server registration once a second.
//
// The service is one user of the process's NAT-traversal client, from its
// start to its destruction.
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "common/ZThreadOwner.h"
#include "p2p/CManagerDevMapPort.h"
#include "p2p/P2PServerSetting.h"
#include "p2p/ZevoNetP2P.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace p2p {

class CZP2PNet : public TavUnknownImpl<ITavUnknown>, private CZThreadOwner {
public:
    // A started service with reference count 1, or null.
    static CZP2PNet* Open(ZP2PPortCallback callback, void* user, const P2PServerEndpoint& server);
    ~CZP2PNet() override;

    // 0 queued, or kP2PBadRegistration.
    int32_t Register(const char* deviceId, int32_t devicePort);

private:
    CZP2PNet(ZP2PPortCallback callback, void* user) : m_callback(callback), m_user(user) {}
    bool Start(const P2PServerEndpoint& server);
    void MappingLoop();
    void RegistrationLoop();
    void HandOver();

    const ZP2PPortCallback m_callback;
    void* const m_user;
    CTunnelClient* m_client = nullptr;  // a user of the shared client while set
    std::unique_ptr<CManagerDevMapPort> m_manager;

    std::mutex m_queueLock;  // the queue and the latest registration time
    std::set<std::pair<std::string, uint16_t>> m_queue;
    uint32_t m_latestRegistrationMs = 0;
};

}  // namespace p2p
