#pragma once
// The process's one NAT-traversal client, shared by the open P2P services:
// the first user starts it, the last one to leave stops it (one service's
// close never stops it under another).
#include "p2p/CTunnelClient.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace p2p {

class CTunnelClientUsers {
public:
    static CTunnelClientUsers& Instance();

    // The running client with one more user; null when it cannot start. A
    // client already running keeps the server it was started with.
    CTunnelClient* Acquire(const std::string& serverHost, uint16_t serverPort);
    // One user less; the last stops the client.
    void Release();
    int Users();

private:
    CTunnelClientUsers() = default;

    std::mutex m_lock;
    int m_users = 0;
    std::unique_ptr<CTunnelClient> m_client;
};

}  // namespace p2p
