/*
 * Counts the users of one lazily started client under a single lock, so starting, stopping and
 * counting never overlap.
 */
#include "p2p/CTunnelClientUsers.h"

#include "common/LogWrite.h"

namespace p2p {

CTunnelClientUsers& CTunnelClientUsers::Instance() {
    static CTunnelClientUsers users;
    return users;
}

CTunnelClient* CTunnelClientUsers::Acquire(const std::string& serverHost, uint16_t serverPort) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_users == 0) {
        auto client = std::make_unique<CTunnelClient>();
        // A failed start leaves the count at zero, so the next call tries again with a new client.
        if (!client->Start(serverHost, serverPort)) return nullptr;
        m_client = std::move(client);
        LogWrite("p2p init success\r\n");
    }
    ++m_users;
    return m_client.get();
}

void CTunnelClientUsers::Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_users == 0 || --m_users > 0) return;
    // The lock stays held while the client stops; an Acquire meanwhile waits and then starts a new
    // one.
    m_client.reset();
    LogWrite("p2p exit success\r\n");
}

int CTunnelClientUsers::Users() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_users;
}

}  // namespace p2p
