#pragma once
// The NAT-traversal client as the port mapping uses it: the link to the P2P
// server, the peer connections and the tunnel ports, started and stopped
// together.
#include "p2p/CPeerConnections.h"
#include "p2p/CServerLink.h"
#include "p2p/CTunnelPorts.h"

#include <cstdint>
#include <string>

namespace p2p {

class CTunnelClient {
public:
    CTunnelClient();
    ~CTunnelClient();
    CTunnelClient(const CTunnelClient&) = delete;
    CTunnelClient& operator=(const CTunnelClient&) = delete;

    bool Start(const std::string& serverHost, uint16_t serverPort);
    void Stop();

    // The local port listening on 127.0.0.1 for the device's port; 0 when
    // `localPort` is a tunnel already; -1 when no listener could be made.
    int Open(const std::string& deviceId, uint16_t devicePort, uint16_t localPort) {
        return m_tunnels.Open(deviceId, devicePort, localPort);
    }
    void Close(uint16_t localPort) { m_tunnels.Close(localPort); }
    // 1 connected, 0 connecting, negative: unknown or failed (CTunnelPorts::State).
    int State(uint16_t localPort) { return m_tunnels.State(localPort); }
    // 1 while registered with the P2P server.
    int ServerStatus() { return m_link.Status(); }

private:
    CServerLink m_link;
    CPeerConnections m_peers;
    CTunnelPorts m_tunnels;
};

}  // namespace p2p
