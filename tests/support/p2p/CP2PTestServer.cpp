/*
 * Plays several servers with one thread and one UDP socket per server. The loop polls the sockets
 * and passes each datagram to Handle with the index of the socket it reached, and answers leave
 * through a socket chosen by index, so a client sees the source address it expects. Sockets and
 * ports are filled before the thread starts and cleared after it is joined, so the loop reads them
 * without a lock. Counts, registrations and relay pairs are shared with the test's threads under
 * m_lock; the relay tap has a lock of its own.
 */
#include "CP2PTestServer.h"

#include "p2p/ByteOrder.h"
#include "p2p/PeerWire.h"
#include "p2p/ServerWire.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

using namespace p2p;

CP2PTestServer::~CP2PTestServer() { Stop(); }

bool CP2PTestServer::Start(const P2PTestServerOptions& options, std::string& error) {
    m_options = options;
    for (int index = 0; index < options.servers; ++index) {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, Address(index).c_str(), &address.sin_addr);
        // Only server 0 takes the requested port: with firstPort 7000 and three servers, servers 1
        // and 2 still get ports the system picks. getsockname then reads the real port back into
        // the same struct.
        address.sin_port = htons(index == 0 ? options.firstPort : 0);
        socklen_t length = sizeof(address);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            error = "cannot bind the test server on " + Address(index) + ": " + std::strerror(errno);
            // The failing descriptor is not in m_sockets yet, so Stop would miss it; Stop closes
            // those opened in earlier rounds.
            if (fd >= 0) close(fd);
            Stop();
            return false;
        }
        m_sockets.push_back(fd);
        m_ports.push_back(ntohs(address.sin_port));
    }
    ResetStopRequest();  // a stopped server may start again
    return StartNamedThread("p2p-test-server", [this] { Loop(); });
}

void CP2PTestServer::Stop() {
    RequestStop();
    JoinThreads();
    // The thread must be joined before this: it polls these descriptors and walks the vector
    // unlocked. Counts and registrations are not cleared, so they carry over to a later Start.
    for (int fd : m_sockets) close(fd);
    m_sockets.clear();
    m_ports.clear();
}

// Adds up the entries of one type, keyed by (server, type). If server 0 got two such messages and
// server 1 got one, index -1 gives 3 and index 1 gives 1.
int CP2PTestServer::Count(uint16_t type, int index) {
    std::lock_guard<std::mutex> guard(m_lock);
    int total = 0;
    for (const auto& entry : m_counts) {
        if (entry.first.second == type && (index < 0 || entry.first.first == index)) total += entry.second;
    }
    return total;
}

// Handle runs the tap with this lock held, so once this returns the former tap is no longer
// running and what it captured may be destroyed. A tap must not call this itself, or it would
// deadlock.
void CP2PTestServer::SetRelayTap(RelayTap tap) {
    std::lock_guard<std::mutex> guard(m_tapLock);
    m_relayTap = std::move(tap);
}

std::map<std::string, sockaddr_in> CP2PTestServer::Registrations() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_registrations;
}

void CP2PTestServer::SendFrom(int server, const uint8_t* data, size_t length, const sockaddr_in& to) {
    sendto(m_sockets[static_cast<size_t>(server)], data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

void CP2PTestServer::Loop() {
    std::vector<pollfd> ready(m_sockets.size());
    uint8_t buffer[kServerDatagramMax];
    while (!WaitForStop(0)) {
        for (size_t i = 0; i < m_sockets.size(); ++i) ready[i] = {m_sockets[i], POLLIN, 0};
        // The 20 ms limit brings the loop back to the stop check when no traffic arrives.
        if (poll(ready.data(), ready.size(), 20) <= 0) continue;
        for (size_t i = 0; i < ready.size(); ++i) {
            if (!(ready[i].revents & POLLIN)) continue;
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            // Takes one datagram per socket and round; a socket with more stays readable, so the
            // next poll returns at once. MSG_DONTWAIT keeps one socket from blocking the others if
            // the datagram is gone after poll reported it.
            ssize_t length = recvfrom(m_sockets[i], buffer, sizeof(buffer), MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (length > 0) Handle(static_cast<int>(i), buffer, static_cast<size_t>(length), from);
        }
    }
}

namespace {
// Both parts stay in network byte order, which is enough for a map key as long as each lookup
// builds it here.
std::pair<uint32_t, uint16_t> EndpointKey(const sockaddr_in& address) {
    return {address.sin_addr.s_addr, address.sin_port};
}
}  // namespace

void CP2PTestServer::Handle(int server, const uint8_t* data, size_t length, const sockaddr_in& from) {
    uint16_t type = ServerTypeOf(data, length);
    // On the relay server a paired end's datagrams are forwarded unread, whatever their type, even
    // type 0; only relay requests and releases are still handled here. Forwarded datagrams return
    // before the counting below, and an end without a partner falls through to the normal
    // handling.
    if (server == m_options.relayServer && type != kRelayRequest && type != kRelayRelease) {
        sockaddr_in partner{};
        bool paired = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            auto found = m_relayPairs.find(EndpointKey(from));
            paired = found != m_relayPairs.end();
            if (paired) partner = found->second;
        }
        if (paired) {
            std::lock_guard<std::mutex> guard(m_tapLock);
            // The tap runs with m_lock released, so it may call Count or Registrations. It also
            // sees the datagram while the server is silent.
            if (m_relayTap && m_relayTap(data, length, from)) return;
            if (!m_silent) SendFrom(server, data, length, partner);
            return;
        }
    }
    if (type == 0) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_counts[{server, type}];
    }
    if (m_silent) return;
    uint8_t answer[kServerDatagramMax];
    char fromText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, fromText, sizeof(fromText));
    switch (type) {
    case kListRequest: {
        std::vector<ServerEndpoint> servers;
        for (int i = 0; i < Servers(); ++i) servers.push_back({Address(i), Port(i)});
        SendFrom(server, answer, BuildServerList(answer, static_cast<uint32_t>(time(nullptr)), servers), from);
        break;
    }
    case kAddressProbe: {
        // The reads at offsets 4 and 8 take four bytes each, so 12 is the least length. Both time
        // values go back unchanged.
        if (length < 12) return;
        AddressReply reply;
        reply.seconds = GetLe32(data + 4);
        reply.micros = GetLe32(data + 8);
        reply.mappedAddress = fromText;
        // For a client at port 40000 with symmetric set, server 0 reports 40000 and server 1
        // reports 40001.
        reply.mappedPort = static_cast<uint16_t>(ntohs(from.sin_port) + (m_options.symmetric ? server : 0));
        SendFrom(server, answer, BuildAddressReply(answer, reply), from);
        break;
    }
    case kKeepAlive: {
        KeepAlive keepAlive;
        if (!ParseKeepAlive(data, length, keepAlive)) return;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The newest keep-alive wins, so a client that changes its address or server is
            // reached at the new one. Both maps change under one lock and thus agree when
            // OnConnectRequest reads them.
            m_registrations[keepAlive.clientId] = from;
            m_registrationServers[keepAlive.clientId] = server;
        }
        SendFrom(server, answer, BuildKeepAliveAnswer(answer, kKeepAliveAnswerNew, m_options.keepAliveInterval), from);
        break;
    }
    case kNatTest: {
        // The other server sends to the test socket's address from its own
        // port: only a NAT that lets it through shows the client an answer.
        NatTest test;
        if (!ParseNatTest(data, length, test)) return;
        for (int other = 0; other < Servers(); ++other) {
            if (Address(other) != test.otherAddress || Port(other) != test.otherPort) continue;
            // The answer is 8 bytes: magic at 0, type at 2, the client's socket index at 4, and
            // zeros in the last two.
            std::memset(answer, 0, 8);
            PutLe16(answer, kServerMagic);
            PutLe16(answer + 2, kNatTestAnswer);
            PutLe16(answer + 4, test.socketIndex);
            SendFrom(other, answer, 8, from);
        }
        break;
    }
    case kConnectRequest:
        OnConnectRequest(server, data, length, from);
        break;
    case 3001:
    case 3003:
        OnRelayMessage(server, data, length, from);
        break;
    default:
        break;
    }
}

// Introduces two peers in both directions; peerConnectionId tells which. Zero is a first request,
// sent on to the target's registration. Otherwise it is an answer, looked up by the key the first
// request stored: if A asks for B with connection 5, (A, 5) is stored, and B's answer with target
// A and peerConnectionId 5 finds A's socket.
void CP2PTestServer::OnConnectRequest(int server, const uint8_t* data, size_t length, const sockaddr_in& from) {
    ConnectMessage message;
    if (!ParseConnectMessage(data, length, message)) return;
    char fromText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, fromText, sizeof(fromText));
    message.mappedAddress = fromText;
    message.mappedPort = m_options.hideMappedPorts ? 0 : ntohs(from.sin_port);
    if (m_options.relayServer >= 0) {
        message.relayAddress = Address(m_options.relayServer);
        message.relayPort = Port(m_options.relayServer);
    }
    sockaddr_in to{};
    int toServer = server;
    bool known = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (message.peerConnectionId == 0) {
            m_connectionEndpoints[{message.clientId, message.connectionId}] = {from, server};
            auto found = m_registrations.find(message.targetId);
            known = found != m_registrations.end();
            if (known) {
                to = found->second;
                toServer = m_registrationServers[message.targetId];
            }
        } else {
            auto found = m_connectionEndpoints.find({message.targetId, message.peerConnectionId});
            known = found != m_connectionEndpoints.end();
            if (known) {
                to = found->second.first;
                toServer = found->second.second;
            }
        }
    }
    uint8_t out[kConnectMessageBytes];
    // A message with a negative result gets no result back, but is still passed on when its
    // receiver is known.
    if (message.result >= 0) {
        SendFrom(server, out, BuildConnectResult(out, message.connectionId, known ? 1 : -1), from);
    }
    // Leaves from the server the receiver itself has been talking to, which may differ from the
    // one this message reached.
    if (known) SendFrom(toServer, out, BuildConnectMessage(out, message), to);
}

void CP2PTestServer::OnRelayMessage(int server, const uint8_t* data, size_t length, const sockaddr_in& from) {
    RelayMessage message;
    if (server != m_options.relayServer || !ParseRelayMessage(data, length, message)) return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (ServerTypeOf(data, length) == kRelayRelease) {
        auto found = m_relayPairs.find(EndpointKey(from));
        if (found != m_relayPairs.end()) {
            // The partner's entry goes first, because its key is read through `found`, which the
            // next erase invalidates.
            m_relayPairs.erase(EndpointKey(found->second));
            m_relayPairs.erase(found);
        }
        return;
    }
    // A pair forms on the second request. If A asks first as (A, 5) naming (B, 9), nothing is
    // found and A only gets its ready answer; when B asks as (B, 9) naming (A, 5), both directions
    // are stored.
    m_relayEnds[{message.clientId, message.connectionId}] = from;
    auto other = m_relayEnds.find({message.peerId, message.peerConnectionId});
    if (other != m_relayEnds.end()) {
        m_relayPairs[EndpointKey(from)] = other->second;
        m_relayPairs[EndpointKey(other->second)] = from;
    }
    uint8_t ready[kRelayMessageBytes];
    SendFrom(server, ready, BuildRelayMessage(ready, kRelayReady, message), from);
}
