#pragma once
// A P2P server for tests and local runs (the protocol has no other
// implementation): one or more servers on the loopback, server k on
// 127.0.0.(k+1), each answering the list request with every server, address
// probes with the address they came from, keep-alives with the interval, and
// NAT tests by having the other server send to the test socket's address.
// It can fall silent (it still counts what arrives) to play a lost server.
//
// Peer introduction: a connect request (1004) for a registered client is
// passed to that client's registered address with the requester's mapped
// address filled in as the server saw it, and answered with a result (1005,
// 1 introduced, -1 unknown peer); the peer's answer (1004 naming the
// requester's connection) goes back to the socket the request came from.
// Relay (3001, 3003) is a hook, empty.
#include "common/ZThreadOwner.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <vector>

struct P2PTestServerOptions {
    int servers = 2;
    int32_t keepAliveInterval = 30;
    uint16_t firstPort = 0;  // 0: the system picks
    // Each server reports a different mapped port, as a symmetric NAT would.
    bool symmetric = false;
};

class CP2PTestServer : public CZThreadOwner {
public:
    CP2PTestServer() = default;
    ~CP2PTestServer() override;

    bool Start(const P2PTestServerOptions& options, std::string& error);
    void Stop();

    int Servers() const { return static_cast<int>(m_sockets.size()); }
    std::string Address(int index) const { return "127.0.0." + std::to_string(index + 1); }
    uint16_t Port(int index) const { return m_ports[static_cast<size_t>(index)]; }

    // Stops (true) or resumes answering; messages are counted either way.
    void SetSilent(bool silent) { m_silent = silent; }
    // How many messages of `type` server `index` received (-1: all servers).
    int Count(uint16_t type, int index = -1);
    // Sends raw bytes from server `index`, as a server that breaks the protocol would.
    void SendRaw(int index, const uint8_t* data, size_t length, const sockaddr_in& to) {
        SendFrom(index, data, length, to);
    }
    // The client ids registered by keep-alives, with the address they came from.
    std::map<std::string, sockaddr_in> Registrations();

protected:
    virtual void OnConnectRequest(int server, const uint8_t* data, size_t length, const sockaddr_in& from);
    // Relay requests and releases (3001, 3003): the next stage.
    virtual void OnRelayMessage(int /*server*/, const uint8_t* /*data*/, size_t /*length*/,
                                const sockaddr_in& /*from*/) {}

private:
    void Loop();
    void Handle(int server, const uint8_t* data, size_t length, const sockaddr_in& from);
    void SendFrom(int server, const uint8_t* data, size_t length, const sockaddr_in& to);

    P2PTestServerOptions m_options;
    std::vector<int> m_sockets;
    std::vector<uint16_t> m_ports;
    std::atomic<bool> m_silent{false};
    std::mutex m_lock;
    std::map<std::pair<int, uint16_t>, int> m_counts;
    std::map<std::string, sockaddr_in> m_registrations;
    // Where each connection's requests came from, by client id and connection id.
    std::map<std::pair<std::string, uint32_t>, sockaddr_in> m_connectionEndpoints;
};
