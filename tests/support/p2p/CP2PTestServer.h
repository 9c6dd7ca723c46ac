#pragma once
// A P2P server for tests and local runs (the protocol has no other
// implementation): one or more servers, server k on 127.0.0.(k+1) (or
// another prefix), each answering the list request with every server, address
// probes with the address they came from, keep-alives with the interval, and
// NAT tests by having the other server send to the test socket's address.
// It can fall silent (it still counts what arrives) to play a lost server.
//
// Peer introduction: a connect request (1004) for a registered client is
// passed to that client's registered address with the requester's mapped
// address filled in as the server saw it, and answered with a result (1005,
// 1 introduced, -1 unknown peer); the peer's answer (1004 naming the
// requester's connection) goes back to the socket the request came from.
// Relay: with a relay server chosen, introductions name it; a relay request
// (3001) is answered with ready (3002) and binds its source to the
// connection; once both ends asked, every other datagram from one end goes to
// the other, until a release (3003).
#include "common/ZThreadOwner.h"

#include <atomic>
#include <cstdint>
#include <functional>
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
    // The server that relays (-1: none); introductions name its address.
    int relayServer = -1;
    // Introductions carry no mapped port, as behind a NAT that lets no
    // direct probe through: only the relay can join the peers.
    bool hideMappedPorts = false;
    // Server k listens on this prefix followed by k + 1 (another namespace's addresses for NAT tests).
    std::string addressPrefix = "127.0.0.";
};

class CP2PTestServer : public CZThreadOwner {
public:
    CP2PTestServer() = default;
    ~CP2PTestServer() override;

    bool Start(const P2PTestServerOptions& options, std::string& error);
    void Stop();

    int Servers() const { return static_cast<int>(m_sockets.size()); }
    std::string Address(int index) const { return m_options.addressPrefix + std::to_string(index + 1); }
    uint16_t Port(int index) const { return m_ports[static_cast<size_t>(index)]; }

    // Stops (true) or resumes answering; messages are counted either way.
    void SetSilent(bool silent) { m_silent = silent; }
    // How many messages of `type` server `index` received (-1: all servers).
    int Count(uint16_t type, int index = -1);
    // Sends raw bytes from server `index`, as a server that breaks the protocol would.
    void SendRaw(int index, const uint8_t* data, size_t length, const sockaddr_in& to) {
        SendFrom(index, data, length, to);
    }
    // Sees every datagram the relay passes from one end to the other, with the
    // end it came from; true loses it on the way.
    using RelayTap = std::function<bool(const uint8_t* data, size_t length, const sockaddr_in& from)>;
    void SetRelayTap(RelayTap tap);
    // The client ids registered by keep-alives, with the address they came from.
    std::map<std::string, sockaddr_in> Registrations();

protected:
    virtual void OnConnectRequest(int server, const uint8_t* data, size_t length, const sockaddr_in& from);
    virtual void OnRelayMessage(int server, const uint8_t* data, size_t length, const sockaddr_in& from);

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
    // Where each connection's requests came from (and the server they reached),
    // by client id and connection id; answers go back the same way.
    std::map<std::pair<std::string, uint32_t>, std::pair<sockaddr_in, int>> m_connectionEndpoints;
    // The server each client keeps alive with: what is passed to it comes from there.
    std::map<std::string, int> m_registrationServers;
    // Relay: each end by client id and connection id, and the pairs joined.
    std::map<std::pair<std::string, uint32_t>, sockaddr_in> m_relayEnds;
    std::map<std::pair<uint32_t, uint16_t>, sockaddr_in> m_relayPairs;
    std::mutex m_tapLock;
    RelayTap m_relayTap;
};
