#include "p2p/CTunnelClient.h"

namespace p2p {

namespace {

ServerLinkOptions ServiceLink() {
    ServerLinkOptions options;
    // Short passes, so a closing service does not wait for a silent server.
    options.receiveWaitMs = 100;
    return options;
}

}  // namespace

CTunnelClient::CTunnelClient()
    : m_link(SystemClock(), ServiceLink()), m_peers(m_link, PeerConnectionOptions()), m_tunnels(m_link, m_peers) {}

CTunnelClient::~CTunnelClient() { Stop(); }

bool CTunnelClient::Start(const std::string& serverHost, uint16_t serverPort) {
    if (!m_link.Start(serverHost, serverPort, nullptr, 0) || !m_peers.Start(m_tunnels.Callbacks()) ||
        !m_tunnels.Start()) {
        Stop();
        return false;
    }
    return true;
}

void CTunnelClient::Stop() {
    // Top down: the tunnels free their connections, then the slots go, then the link.
    m_tunnels.Stop();
    m_peers.Stop();
    m_link.Stop();
}

}  // namespace p2p
