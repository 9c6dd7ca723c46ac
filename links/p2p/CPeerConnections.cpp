/*
 * Builds peer connections over UDP. Connect or a request from the server opens a slot with two
 * sockets; the loop thread then steps it through a request to the server, probes to the peer's
 * addresses, and Establish. Peers of version 36 and up get a stream in the transport, older ones
 * exchange fragments over the slot's own sockets. Slots and queued events share m_lock, which is
 * released around the callbacks. A send holds its slot's sendLock and takes m_lock inside it, so
 * the two must be taken in that order.
 */
#include "p2p/CPeerConnections.h"

#include "common/LogWrite.h"
#include "p2p/BoundUdpSocket.h"
#include "p2p/ByteOrder.h"
#include "p2p/ServerWire.h"
#include "p2p/StreamWire.h"
#include "rtsp/Md5.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace p2p {

namespace {

// Slot numbers start at 1, so slot sockets have ids from 2 up and 0 is free for the wake
// descriptor.
constexpr uint64_t kPeerWakeId = 0;

// Rings the loop's wake descriptor, when it has one.
void WakeLoop(int wake) {
    if (wake < 0) return;
    uint64_t one = 1;
    ssize_t written = ::write(wake, &one, sizeof(one));
    (void)written;
}
constexpr int kSlotBindTries = 100;
constexpr uint32_t kRequestSpacingMs = 1000;
constexpr uint32_t kMaxRequests = 5;
constexpr uint32_t kMaxRetries = 5;
constexpr uint32_t kPassSpacingMs = 500;
constexpr uint32_t kRelayRequestSpacingMs = 1000;
constexpr uint32_t kMaxPasses = 20;
constexpr uint32_t kKeepAliveSpacingMs = 5000;
constexpr uint32_t kPeerLostAfterUnanswered = 3;
constexpr uint32_t kStreamFromVersion = 36;
constexpr int kStreamWindowBytes = 65536;
constexpr size_t kStreamReadBytes = 65536;

// Slot sockets go in the epoll set with id = number * 2 + socket.
uint64_t MicrosNow() {
    StreamStamp stamp = StampNow();
    return static_cast<uint64_t>(stamp.seconds) * 1000000 + stamp.micros;
}

// Slot 3 gets ids 6 and 7; Loop takes them apart again with id / 2 and id % 2.
uint64_t SocketId(int number, PeerSocket which) { return static_cast<uint64_t>(number) * 2 + which; }

std::string PeerAddressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    return text;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_port != 0 && a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

bool MakePeerAddress(const std::string& text, uint16_t port, sockaddr_in& address) {
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return port != 0 && inet_pton(AF_INET, text.c_str(), &address.sin_addr) == 1;
}

std::string LookUpLocalAddresses() {
    std::string list;
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) return list;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return list;
    for (addrinfo* item = found; item; item = item->ai_next) {
        std::string text = PeerAddressText(*reinterpret_cast<sockaddr_in*>(item->ai_addr));
        // Without a socket type in the hints, getaddrinfo may list one address several times, so
        // repeats are skipped along with loopback, which other hosts cannot reach.
        if (text == "127.0.0.1" || list.find(text) != std::string::npos) continue;
        if (list.size() + text.size() + 1 > 99) break;
        list += (list.empty() ? "" : ",") + text;
    }
    freeaddrinfo(found);
    return list;
}

}  // namespace

CPeerConnections::CPeerConnections(CServerLink& link, PeerConnectionOptions options, IClock& clock)
    : m_link(link), m_options(std::move(options)), m_clock(clock), m_streams(clock) {}

CPeerConnections::~CPeerConnections() { Stop(); }

// Can be called again after Stop: the epoll set and wake descriptor are kept and reused. On a
// running object it returns true and leaves the present callbacks in place. The callbacks are
// stored before the thread starts, since the loop reads them without a lock.
bool CPeerConnections::Start(PeerCallbacks callbacks) {
    if (Started()) return true;
    m_callbacks = std::move(callbacks);
    m_localAddresses = m_options.localAddresses ? *m_options.localAddresses : LookUpLocalAddresses();
    if (!m_epoll.Valid() && !m_epoll.Create()) return false;
    if (!m_wake.valid()) {
        m_wake.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!m_wake.valid() || !m_epoll.Add(m_wake.get(), EPOLLIN, kPeerWakeId)) return false;
    }
    if (!m_streams.Start()) return false;
    // The transport rings the loop when stream data arrives.
    int wake = m_wake.get();
    m_streams.SetDataHandler([wake] { WakeLoop(wake); });
    m_link.SetPeerMessageHandler(
        [this](uint16_t type, const uint8_t* data, size_t length) { OnServerMessage(type, data, length); });
    ResetStopRequest();
    return StartNamedThread("p2p-peers", [this] { Loop(); });
}

void CPeerConnections::RequestStop() {
    // The wake follows the request, so the loop leaves its epoll wait at once and then finds the
    // request set.
    CZThreadOwner::RequestStop();
    WakeLoop(m_wake.get());
}

// The order matters: the server handler goes first so that no request opens a slot during the
// shutdown, the loop thread is joined before its slots are torn down, and the streams stop last
// because closing a slot still calls into them. Slots are cleared directly, not through FreeSlot,
// so peers get no close message and onClosed is not called.
void CPeerConnections::Stop() {
    m_link.SetPeerMessageHandler(nullptr);
    RequestStop();
    JoinThreads();
    m_streams.SetDataHandler(nullptr);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (int number = 1; number <= kPeerSlots; ++number) {
            m_slots[static_cast<size_t>(number)].inUse = false;
            CloseSlotResources(m_slots[static_cast<size_t>(number)]);
        }
        m_events.clear();
    }
    m_streams.Stop();
}

// Needs m_lock, as it looks through the slots. Id 0 is skipped because a zero id means "not known
// yet" in slots and messages; m_random steps in when the system source does not give the full 4
// bytes.
uint32_t CPeerConnections::NewConnectionId() {
    // From the system's random source: a stranger who saw one id learns nothing of the next.
    for (;;) {
        uint32_t id = 0;
        if (getrandom(&id, sizeof(id), 0) != static_cast<ssize_t>(sizeof(id))) id = m_random.Between(1, 0xFFFFFFFFu);
        bool taken = id == 0;
        for (const PeerSlot& slot : m_slots) taken = taken || (slot.inUse && slot.connectionId == id);
        if (!taken) return id;
    }
}

bool CPeerConnections::BindSlotSocket(PeerSlot& slot, PeerSocket which, uint16_t basePort) {
    for (int attempt = 0; attempt < kSlotBindTries; ++attempt) {
        // Ports are tried at random from 1 to 300 above the link's own: a base of 40000 gives
        // 40001 to 40300. One beyond 65535 or already in use costs an attempt, and after 100
        // attempts the slot cannot be opened.
        uint32_t port = basePort + m_random.Between(1, 300);
        if (port > 65535) continue;
        UniqueFd candidate = BoundUdpSocket(static_cast<uint16_t>(port), SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (!candidate.valid()) continue;
        slot.sockets[which] = std::move(candidate);
        if (which == kDirectSocket) slot.directPort = static_cast<uint16_t>(port);
        return true;
    }
    return false;
}

// Called with m_lock held. A zero peerConnectionId marks a connection started here; an incoming
// one brings the peer's id. Gives the slot number from 1 up, or -2 when no slot is free or its
// sockets could not be set up.
int CPeerConnections::OpenSlot(const std::string& peerId, uint32_t peerConnectionId, uint8_t mode,
                               const std::string& digest) {
    int number = 0;
    for (int candidate = 1; candidate <= kPeerSlots && number == 0; ++candidate) {
        const PeerSlot& slot = m_slots[static_cast<size_t>(candidate)];
        if (!slot.inUse && slot.stream == 0 && !slot.sockets[0].valid() && !slot.sockets[1].valid()) {
            number = candidate;
        }
    }
    if (number == 0) return -2;
    PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    slot = PeerSlot{};
    slot.initiator = peerConnectionId == 0;
    slot.peerId = peerId.substr(0, 99);
    slot.peerConnectionId = peerConnectionId;
    slot.mode = mode;
    slot.passwordDigest = digest;
    uint16_t basePort = m_link.State().localPort;
    if (!BindSlotSocket(slot, kDirectSocket, basePort) || !BindSlotSocket(slot, kRelaySocket, basePort) ||
        !m_epoll.Add(slot.sockets[kDirectSocket].get(), EPOLLIN, SocketId(number, kDirectSocket)) ||
        !m_epoll.Add(slot.sockets[kRelaySocket].get(), EPOLLIN, SocketId(number, kRelaySocket))) {
        CloseSlotResources(slot);
        LogWrite("p2p peers: no sockets for a connection to %s\r\n", slot.peerId.c_str());
        return -2;
    }
    slot.connectionId = NewConnectionId();
    slot.inUse = true;
    return number;
}

// Returns the slot number, -1 without a server link, or -2 without a slot. With `wait` it polls
// every 10 ms until the loop thread connects the slot, and gives 0 when the slot is freed or a
// stop is requested. Waiting inside a callback would block the loop thread that does the
// connecting.
int CPeerConnections::Connect(const std::string& peerId, const char* password, bool wait) {
    if (m_link.Status() != 1) return -1;
    std::string digest = password ? rtsp::Md5Hex(password) : std::string();
    int number = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        number = OpenSlot(peerId, 0, 0, digest);
    }
    if (number < 0 || !wait) return number;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            const PeerSlot& slot = m_slots[static_cast<size_t>(number)];
            if (!slot.inUse) return 0;
            if (slot.connected) return number;
        }
        if (WaitForStop(10)) return 0;
    }
}

void CPeerConnections::Close(int number) {
    if (number < 1 || number > kPeerSlots) return;
    std::lock_guard<std::mutex> guard(m_lock);
    FreeSlot(number, 0);
}

int CPeerConnections::Info(int number, PeerConnectionInfo* info) {
    if (number < 1 || number > kPeerSlots) return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    const PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    if (!slot.inUse || !slot.connected) return 0;
    if (info) {
        info->peerAddress = PeerAddressText(slot.peerAddress);
        info->peerPort = ntohs(slot.peerAddress.sin_port);
        info->relayed = slot.relayed;
        info->peerNatType = slot.peer.natType;
        info->peerVersion = slot.peer.version;
        info->ownNatType = m_link.State().natType;
        info->stream = slot.stream;
        info->connectionId = slot.connectionId;
        info->directPort = slot.directPort;
    }
    return 1;
}

void CPeerConnections::CloseSlotResources(PeerSlot& slot) {
    for (UniqueFd& socket : slot.sockets) {
        if (!socket.valid()) continue;
        // Removed from the epoll set while the descriptor is still open: after the close its
        // number may belong to another file.
        m_epoll.Remove(socket.get());
        socket.reset();
    }
    if (slot.stream != 0) {
        m_streams.Close(slot.stream);
        slot.stream = 0;
    }
    slot.undelivered.clear();
    slot.assembler.reset();
    slot.sender.reset();
}

// Needs m_lock. A slot already free is left alone, so a second close changes nothing and queues no
// second event. A nonzero reason is queued for FireEvents, because the callback must not run under
// the lock; reason 0 ends the slot silently.
void CPeerConnections::FreeSlot(int number, int reason) {
    PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    if (!slot.inUse) return;
    // The close message goes out before the sockets are closed. A stream connection has given its
    // socket to the transport, so it sends none here.
    if (slot.connected && slot.mode == 0 && slot.stream == 0) {
        uint8_t close[kPeerCloseBytes];
        SendPeer(slot, slot.relayed ? kRelaySocket : kDirectSocket, close, BuildPeerClose(close), slot.peerAddress);
    }
    slot.inUse = false;
    slot.connected = false;
    CloseSlotResources(slot);
    if (reason != 0) m_events.push_back({number, reason});
}

void CPeerConnections::Refuse(const ConnectMessage& request, int32_t result) {
    ServerLinkState link = m_link.State();
    ConnectMessage refusal;
    // No slot exists for a refusal, but a receiver running this code drops messages with
    // connection id 0, so a nonzero number is sent.
    refusal.connectionId = 1;
    refusal.clientId = link.clientId;
    refusal.targetId = request.clientId;
    refusal.mappedAddress = "127.0.0.1";
    refusal.localAddresses = "127.0.0.1";
    refusal.mappedPort = 1;
    refusal.localPort = 1;
    // The requester finds its slot by this id, and its Step closes the slot when `result` is
    // negative and the version above 49.
    refusal.peerConnectionId = request.connectionId;
    refusal.mode = request.mode;
    refusal.time = StampNow().seconds;
    refusal.version = kProtocolVersion;
    refusal.natType = link.natType;
    refusal.result = result;
    uint8_t message[kConnectMessageBytes];
    m_link.SendToServer(message, BuildConnectMessage(message, refusal));
}

// An accepted request gets no direct reply: the new slot starts in state 0 with the peer's id set,
// so Step sends this side's own request, which carries that id back to the peer. A refused request
// uses up no slot.
void CPeerConnections::OnPeerRequest(const ConnectMessage& message) {
    if (!m_link.State().incomingAllowed) return Refuse(message, kRefusedIncomingOff);
    if (message.passwordDigest != m_options.expectedPasswordDigest) {
        LogWrite("p2p peers: refused %s: wrong password\r\n", message.clientId.c_str());
        return Refuse(message, kRefusedPassword);
    }
    int incoming = 0;
    for (const PeerSlot& slot : m_slots) {
        if (!slot.inUse || slot.initiator) continue;
        // A request the server passed on twice opens no second slot.
        if (slot.peerId == message.clientId && slot.peerConnectionId == message.connectionId) return;
        ++incoming;
    }
    if (incoming >= m_options.incomingSlots) return Refuse(message, kRefusedTableFull);
    int number = OpenSlot(message.clientId, message.connectionId, message.mode, std::string());
    if (number < 0) return Refuse(message, kRefusedTableFull);
    m_slots[static_cast<size_t>(number)].peer = message;
}

// Takes the lock for messages from the link; Dispatch holds it already and calls the Locked form,
// as a std::mutex must not be locked twice by one thread.
void CPeerConnections::OnServerMessage(uint16_t type, const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> guard(m_lock);
    OnServerMessageLocked(type, data, length);
}

void CPeerConnections::OnServerMessageLocked(uint16_t type, const uint8_t* data, size_t length) {
    if (type == kConnectResult) {
        uint32_t connectionId = 0;
        int32_t state = 0;
        if (!ParseConnectResult(data, length, connectionId, state)) return;
        for (PeerSlot& slot : m_slots) {
            if (!slot.inUse || slot.connectionId != connectionId) continue;
            slot.state = state;
            slot.answeredMs = m_clock.TickMs();
        }
        return;
    }
    ConnectMessage message;
    if (type != kConnectRequest || !ParseConnectMessage(data, length, message) || message.connectionId == 0) return;
    // Without a peer id the message is a new request; with one it belongs to a slot here, which is
    // looked up by its id and the peer's name together.
    if (message.peerConnectionId == 0) return OnPeerRequest(message);
    for (PeerSlot& slot : m_slots) {
        if (!slot.inUse || slot.connectionId != message.peerConnectionId || slot.peerId != message.clientId) continue;
        slot.peerConnectionId = message.connectionId;
        slot.peer = message;
    }
    WakeLoop(m_wake.get());
}

void CPeerConnections::SendPeer(PeerSlot& slot, PeerSocket which, const uint8_t* data, size_t length,
                                const sockaddr_in& to) {
    // A socket already handed to the transport, or an address not yet known, makes this do
    // nothing.
    if (!slot.sockets[which].valid() || to.sin_port == 0) return;
    // Full buffers are retried up to 200 times, 10 ms apart, about 2 s in all; after other errors
    // the datagram is dropped without a report.
    for (int attempt = 0; attempt < 200; ++attempt) {
        ssize_t sent = ::sendto(slot.sockets[which].get(), data, length, MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        if (sent >= 0 || (errno != ENOBUFS && errno != EAGAIN)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CPeerConnections::SendRequest(PeerSlot& slot, uint32_t now) {
    ServerLinkState link = m_link.State();
    ConnectMessage request;
    request.connectionId = slot.connectionId;
    request.clientId = link.clientId;
    request.targetId = slot.peerId;
    request.mappedAddress = slot.ownMappedAddress;
    request.mappedPort = slot.ownMappedPort;
    request.localPort = slot.directPort;
    request.localAddresses = m_localAddresses;
    request.peerConnectionId = slot.peerConnectionId;
    request.mode = slot.mode;
    request.time = StampNow().seconds;
    request.version = kProtocolVersion;
    request.natType = link.natType;
    request.publicAddresses = link.publicAddresses;
    request.passwordDigest = slot.passwordDigest;
    uint8_t message[kConnectMessageBytes];
    // Sent from the direct socket because Dispatch accepts an address reply on that one alone: the
    // reply tells the outside address of the very port the peer will probe, and later requests
    // carry it.
    SendPeer(slot, kDirectSocket, message, BuildConnectMessage(message, request), link.currentServer);
    ++slot.requests;
    slot.lastRequestMs = now;
}

bool CPeerConnections::RelayAddress(const PeerSlot& slot, sockaddr_in& relay) {
    // A relay on this host's own loopback address is the server's way of saying "none".
    return slot.peer.relayPort != 0 && slot.peer.relayAddress != "127.0.0.1" &&
           MakePeerAddress(slot.peer.relayAddress, slot.peer.relayPort, relay);
}

void CPeerConnections::SendRelayMessage(PeerSlot& slot, uint16_t type) {
    sockaddr_in relay{};
    if (!RelayAddress(slot, relay)) return;
    RelayMessage message;
    message.clientId = m_link.State().clientId;
    message.connectionId = slot.connectionId;
    message.peerId = slot.peerId;
    message.peerConnectionId = slot.peerConnectionId;
    uint8_t out[kRelayMessageBytes];
    SendPeer(slot, kRelaySocket, out, BuildRelayMessage(out, type, message), relay);
}

void CPeerConnections::ProbePass(PeerSlot& slot, uint32_t now) {
    Probe probe;
    probe.connectionId = slot.connectionId;
    probe.clientId = m_link.State().clientId;
    probe.counter = slot.probePasses;
    probe.version = kProtocolVersion;
    uint8_t message[kProbeBytes];
    size_t length = BuildProbe(message, probe);
    sockaddr_in to{};
    if (slot.probePasses == 0) {
        std::string list = slot.peer.localAddresses;
        for (size_t start = 0; start < list.size();) {
            size_t stop = list.find(',', start);
            std::string address = list.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
            start = stop == std::string::npos ? list.size() : stop + 1;
            if (address.size() > 6 && MakePeerAddress(address, slot.peer.localPort, to)) {
                SendPeer(slot, kDirectSocket, message, length, to);
            }
        }
    }
    if (slot.peer.mappedPort != 0) {
        uint16_t port = slot.peer.mappedPort;
        // Behind a cone NAT of the restricted kinds the peer's first mapping
        // is often the next port.
        if (slot.probePasses == 0 && m_link.State().natType >= kNatRestrictedCone) ++port;
        // A mapped port of 65535 raised by one wraps to 0, and MakePeerAddress turns that down, so
        // nothing is sent to it in this pass.
        if (MakePeerAddress(slot.peer.mappedAddress, port, to)) SendPeer(slot, kDirectSocket, message, length, to);
    }
    // From the fifth pass the relay is tried too, for NATs that let no direct probe through.
    if (slot.probePasses >= 4 && slot.relayReady && RelayAddress(slot, to)) {
        SendPeer(slot, kRelaySocket, message, length, to);
    }
    ++slot.probePasses;
    slot.lastPassMs = now;
}

// Runs on each loop round under m_lock and moves one slot along. The stages are tested in order:
// no server answer yet, refused, waiting for the peer's id, connected, and last probing. A slot
// with a stream is left to the transport.
void CPeerConnections::Step(int number, uint32_t now) {
    PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    if (!slot.inUse || slot.stream != 0) return;
    if (slot.state == 0) {
        // Requests go out at 0, 1, 2, 3 and 4 s; without an answer the slot is freed at about 5 s.
        if (slot.requests > 0 && TickDiff(now, slot.lastRequestMs) < kRequestSpacingMs) return;
        if (slot.requests >= kMaxRequests) {
            return FreeSlot(number, slot.peerConnectionId == 0 ? kClosedNoServerAnswer : 0);
        }
        return SendRequest(slot, now);
    }
    if (slot.state < 0) return FreeSlot(number, slot.peerConnectionId == 0 ? kClosedRefusedByServer : 0);
    if (slot.peerConnectionId == 0) {
        if (TickDiff(now, slot.answeredMs) < kRequestSpacingMs) return;
        if (slot.retries >= kMaxRetries) return FreeSlot(number, kClosedNoPeerId);
        ++slot.retries;
        slot.state = 0;
        return;
    }
    if (slot.connected) {
        if (TickDiff(now, slot.lastKeepAliveMs) < kKeepAliveSpacingMs) return;
        // For a peer that stays silent after Establish, keep-alives go out at 5, 10, 15 and 20 s,
        // which raises the count to 4, and the slot is freed at 25 s.
        if (slot.unansweredKeepAlives > kPeerLostAfterUnanswered) return FreeSlot(number, kClosedLinkLost);
        uint8_t keepAlive[kPeerKeepAliveBytes];
        SendPeer(slot, slot.relayed ? kRelaySocket : kDirectSocket, keepAlive,
                 BuildPeerKeepAlive(keepAlive, slot.keepAliveCounter++), slot.peerAddress);
        ++slot.unansweredKeepAlives;
        slot.lastKeepAliveMs = now;
        return;
    }
    if (slot.peer.version > 49 && slot.peer.result < 0) return FreeSlot(number, kClosedPeerRefused);
    if (slot.probePasses >= kMaxPasses) return FreeSlot(number, slot.initiator ? kClosedNoProbeAnswer : 0);
    // The relay is asked for after two passes and again each second until it is ready, which
    // leaves it time before ProbePass turns to it in the fifth.
    if (!slot.relayReady && slot.probePasses > 1 &&
        (!slot.relayRequested || TickDiff(now, slot.lastRelayRequestMs) >= kRelayRequestSpacingMs)) {
        SendRelayMessage(slot, kRelayRequest);
        slot.relayRequested = true;
        slot.lastRelayRequestMs = now;
    }
    if (slot.probePasses == 0 || TickDiff(now, slot.lastPassMs) >= kPassSpacingMs) ProbePass(slot, now);
}

// A probe is answered and its sender remembered as the candidate, as it shows that one direction
// works. An answer to our own probe shows that both do, so it establishes the connection.
void CPeerConnections::OnProbe(int number, PeerSocket which, const uint8_t* data, size_t length,
                               const sockaddr_in& from) {
    PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    Probe probe;
    if (!ParseProbe(data, length, probe) || probe.clientId != slot.peerId) return;
    if (slot.peerConnectionId != 0 && probe.connectionId != slot.peerConnectionId) return;
    if (probe.connectionId == 0) return;
    if (ServerTypeOf(data, length) == kProbe) {
        if (slot.peerConnectionId == 0) {
            // The probe arrived before the server passed the peer's message on: the id is taken
            // from the probe, and state 1 lets Step go straight to probing.
            slot.peerConnectionId = probe.connectionId;
            slot.state = 1;
        }
        slot.candidate = from;
        uint8_t answer[kProbeBytes];
        SendPeer(slot, which, answer,
                 BuildProbeAnswer(answer, data, length, slot.connectionId, m_link.State().clientId), from);
        return;
    }
    // The first answer settles the route; later ones from other addresses do not move it.
    if (slot.connected) return;
    slot.peerConnectionId = probe.connectionId;
    if (probe.isProbe == 0) slot.peer.version = probe.version;
    Establish(number, which, from);
}

void CPeerConnections::Dispatch(int number, PeerSocket which, uint8_t* data, size_t length, const sockaddr_in& from) {
    PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    uint16_t type = ServerTypeOf(data, length);
    ServerLinkState link = m_link.State();
    bool fromServer = SameAddress(from, link.currentServer);
    // Before the connection stands, the last address that sent a valid probe counts as the peer.
    bool fromPeer = slot.connected ? SameAddress(from, slot.peerAddress) : SameAddress(from, slot.candidate);
    switch (type) {
    case kAddressReply: {
        AddressReply reply;
        if (fromServer && which == kDirectSocket && ParseAddressReply(data, length, reply)) {
            slot.ownMappedAddress = reply.mappedAddress;
            slot.ownMappedPort = reply.mappedPort;
        }
        return;
    }
    case kConnectRequest:
    case kConnectResult:
        if (fromServer) OnServerMessageLocked(type, data, length);
        return;
    case kProbe:
    case kProbeAnswer:
        return OnProbe(number, which, data, length, from);
    case kPeerKeepAlive: {
        uint32_t version = 0;
        if (!fromPeer || !ParsePeerKeepAlive(data, length, version)) return;
        // Keep-alives are not answered: each side sends its own, and the count is of those sent
        // since the peer was last heard.
        slot.unansweredKeepAlives = 0;
        if (version != 0) slot.peer.version = version;
        // The peer sends a keep-alive as soon as it is established, so this side follows even when
        // the answer to its own probe was lost.
        if (!slot.connected) Establish(number, which, from);
        return;
    }
    case kPeerClose:
        if (fromPeer) FreeSlot(number, kClosedByPeer);
        return;
    case kPeerQuery: {
        // Nobody here takes peer queries: the answer is always 1.
        uint8_t answer[24];
        size_t size = fromPeer ? BuildPeerQueryAnswer(answer, data, length, 1) : 0;
        if (size) SendPeer(slot, which, answer, size, from);
        return;
    }
    case kRelayReady: {
        sockaddr_in relay{};
        if (which == kRelaySocket && RelayAddress(slot, relay) && SameAddress(from, relay)) slot.relayReady = true;
        return;
    }
    case kFragment:
        if (fromPeer && slot.connected) OnFragment(number, data, length);
        return;
    case kFragmentStatus:
        if (fromPeer && slot.connected) OnFragmentStatus(number, data, length);
        return;
    default:
        return;
    }
}

// Runs under m_lock, and the outcome is queued as an event. The keep-alive and the relay release
// must go first: below, the winning socket moves into the transport and the other one is closed.
void CPeerConnections::Establish(int number, PeerSocket which, const sockaddr_in& from) {
    PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    slot.connected = true;
    slot.relayed = which == kRelaySocket;
    slot.unansweredKeepAlives = 0;
    slot.peerAddress = from;
    uint8_t keepAlive[kPeerKeepAliveBytes];
    SendPeer(slot, which, keepAlive, BuildPeerKeepAlive(keepAlive, slot.keepAliveCounter++), from);
    slot.lastKeepAliveMs = m_clock.TickMs();
    // Reached directly: the relay may let go of this connection.
    if (which == kDirectSocket && slot.relayReady) SendRelayMessage(slot, kRelayRelease);
    if (slot.mode != 0) return;  // hand-over connections have no taker here: they stay idle
    if (slot.peer.version < kStreamFromVersion) {
        if (!slot.assembler) slot.assembler = std::make_unique<CFragmentAssembler>();
        if (!slot.sender) slot.sender = std::make_unique<CFragmentSender>();
        m_events.push_back({number, 0});
        return;
    }
    // The transport reads this socket from now on, so the loop must stop watching it before it is
    // moved.
    m_epoll.Remove(slot.sockets[which].get());
    int stream = m_streams.Create(std::move(slot.sockets[which]), kStreamWindowBytes, kStreamWindowBytes);
    if (stream <= 0 || !m_streams.SetPeer(stream, PeerAddressText(from).c_str(), ntohs(from.sin_port))) {
        // slot.stream is not set yet, so FreeSlot would not close this stream.
        if (stream > 0) m_streams.Close(stream);
        return FreeSlot(number, kClosedStreamFailed);
    }
    slot.stream = stream;
    PeerSocket other = which == kDirectSocket ? kRelaySocket : kDirectSocket;
    m_epoll.Remove(slot.sockets[other].get());
    slot.sockets[other].reset();
    m_events.push_back({number, 0});
}

void CPeerConnections::ReadSocket(int number, PeerSocket which) {
    uint8_t datagram[kServerDatagramMax];
    // At most 16 datagrams a call, so one busy socket does not hold up the others. The socket is
    // tested afresh each round, as Dispatch may close it or move it into the transport.
    for (int i = 0; i < 16; ++i) {
        PeerSlot& slot = m_slots[static_cast<size_t>(number)];
        if (!slot.sockets[which].valid()) return;
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        ssize_t length = recvfrom(slot.sockets[which].get(), datagram, sizeof(datagram), MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length < 0) return;
        if (!slot.inUse || length == 0 || from.sin_family != AF_INET) continue;
        Dispatch(number, which, datagram, static_cast<size_t>(length), from);
    }
}

bool CPeerConnections::SendFragment(PeerSlot& slot, uint8_t index) {
    size_t length = 0;
    // Attempt gives null after 100 sends of the same datagram, so false means the fragment was
    // given up or there is no sender, not that the network refused it.
    const uint8_t* datagram = slot.sender ? slot.sender->Attempt(index, length) : nullptr;
    if (!datagram) return false;
    SendPeer(slot, slot.relayed ? kRelaySocket : kDirectSocket, datagram, length, slot.peerAddress);
    return true;
}

// Nothing is confirmed while messages wait for the taker: the status request then goes unanswered,
// the sender asks again, and the answer comes once the queue is empty. A full queue leaves the
// message unmarked, so the next request offers it again.
void CPeerConnections::OnFragment(int number, uint8_t* data, size_t length) {
    PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    if (!slot.assembler) return;
    slot.unansweredKeepAlives = 0;
    CFragmentAssembler::Action action = slot.assembler->OnDatagram(data, length);
    if (action.deliver && slot.undelivered.size() < kUndeliveredMessagesMax) {
        BlockPiece message;
        message.channel = slot.assembler->Channel();
        message.subChannel = slot.assembler->SubChannel();
        message.data.assign(slot.assembler->Data(), slot.assembler->Data() + slot.assembler->Length());
        slot.undelivered.push_back(std::move(message));
        slot.assembler->MarkDelivered();
        return;  // confirmed once the taker has it: the sender asks again
    }
    if (!action.answerStatus || !slot.undelivered.empty()) return;
    uint8_t answer[kFragmentStatusBytes];
    SendPeer(slot, slot.relayed ? kRelaySocket : kDirectSocket, answer,
             BuildFragmentStatus(answer, slot.assembler->Status(data[13])), slot.peerAddress);
}

void CPeerConnections::OnFragmentStatus(int number, const uint8_t* data, size_t length) {
    PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    FragmentStatus status;
    if (!slot.sender || !ParseFragmentStatus(data, length, status)) return;
    std::vector<uint8_t> missing = slot.sender->OnStatus(status, MicrosNow());
    for (uint8_t index : missing) SendFragment(slot, index);
    // A new status request follows the repeats, so the receiver can report again without waiting
    // for the spacing to pass.
    if (!missing.empty()) SendFragment(slot, slot.sender->Count());
}

// Needs the slot's sendLock, as Begin replaces the message in progress. With a chunk limit of
// 7800, 20000 bytes go as 7800, 7800 and 4400. Gives `length`, or -3 when the slot closes, a
// fragment runs out of attempts or a confirmation stays away, even if earlier chunks arrived. A
// confirmed send must not run on the loop thread, which reads the status answers.
int CPeerConnections::SendFragments(int number, uint16_t channel, uint16_t subChannel, const uint8_t* data,
                                    size_t length, bool confirmed) {
    size_t done = 0;
    while (done < length) {
        uint32_t connectionId = 0;
        uint32_t spacing = 0;
        uint32_t lastStatus = 0;
        size_t chunk = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            PeerSlot& slot = m_slots[static_cast<size_t>(number)];
            if (!slot.inUse || !slot.connected || !slot.sender) return -3;
            connectionId = slot.connectionId;
            chunk = length - done < slot.sender->ChunkMax() ? length - done : slot.sender->ChunkMax();
            uint8_t count = slot.sender->Begin(channel, subChannel, data + done, chunk, confirmed, MicrosNow());
            for (uint8_t index = 0; index < count; ++index) {
                if (!SendFragment(slot, index)) return -3;
            }
            if (confirmed) {
                if (!SendFragment(slot, count)) return -3;
                spacing = slot.sender->StatusSpacingMs();
                lastStatus = m_clock.TickMs();
            }
        }
        // m_lock is dropped between checks so the loop can take in status answers. 5000 checks of
        // 1 ms allow a chunk at least 5 s; an unconfirmed one skips this wait.
        for (int check = 0; confirmed; ++check) {
            if (check >= 5000) return -3;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard<std::mutex> guard(m_lock);
            PeerSlot& slot = m_slots[static_cast<size_t>(number)];
            if (!slot.inUse || !slot.connected || slot.connectionId != connectionId || !slot.sender) return -3;
            if (slot.sender->Done()) break;
            uint32_t now = m_clock.TickMs();
            if (TickDiff(now, lastStatus) < spacing) continue;
            if (!SendFragment(slot, slot.sender->Count())) return -3;
            lastStatus = now;
        }
        done += chunk;
    }
    return static_cast<int>(length);
}

bool CPeerConnections::ReadStreams() {
    bool taken = false;
    std::vector<uint8_t>& buffer = m_readBuffer;
    if (buffer.size() != kStreamReadBytes) buffer.resize(kStreamReadBytes);
    for (int number = 1; number <= kPeerSlots; ++number) {
        // Locked per slot and released around the callback, so that the receiver may call Info or
        // Close from it.
        std::unique_lock<std::mutex> guard(m_lock);
        PeerSlot& slot = m_slots[static_cast<size_t>(number)];
        if (!slot.inUse || !slot.connected) continue;
        // Deliver what waits first; nothing more is read until it is taken.
        while (!slot.undelivered.empty()) {
            BlockPiece piece = slot.undelivered.front();
            uint32_t connectionId = slot.connectionId;
            guard.unlock();
            int result = m_callbacks.onChannelData ? m_callbacks.onChannelData(number, piece.channel, piece.subChannel,
                                                                               piece.data.data(), piece.data.size())
                                                   : 0;
            guard.lock();
            if (!slot.inUse || slot.connectionId != connectionId) break;
            // A negative result is a refusal: the piece stays at the front and is offered again in
            // a later pass, which keeps the order.
            if (result < 0) break;
            slot.undelivered.pop_front();
            taken = true;
        }
        if (!slot.inUse || slot.stream == 0 || !slot.undelivered.empty()) continue;
        // 16 reads of 65536 bytes bound one slot's share of a pass to 1 MiB. The pieces wait in
        // the queue until the next pass.
        for (int reads = 0; reads < 16; ++reads) {
            int read = m_streams.Read(slot.stream, buffer.data(), static_cast<int>(buffer.size()));
            if (read == 0) break;
            std::vector<BlockPiece> pieces;
            if (read < 0 || !slot.blocks.Feed(buffer.data(), static_cast<size_t>(read), pieces)) {
                FreeSlot(number, kClosedLinkLost);
                break;
            }
            for (BlockPiece& piece : pieces) slot.undelivered.push_back(std::move(piece));
        }
    }
    return taken;
}

void CPeerConnections::RoomForData() { WakeLoop(m_wake.get()); }

bool CPeerConnections::SendTarget(int number, int& stream, std::shared_ptr<std::mutex>& sendLock) {
    std::lock_guard<std::mutex> guard(m_lock);
    const PeerSlot& slot = m_slots[static_cast<size_t>(number)];
    if (!slot.inUse || !slot.connected || (slot.stream == 0 && !slot.sender)) return false;
    stream = slot.stream;
    // The shared pointer keeps the mutex alive for the send even if the slot is reset meanwhile.
    sendLock = slot.sendLock;
    return true;
}

// Writes one complete block of as much data as fits and gives its data size, 0 when there is no
// room, or -1. The header states the part written, not the whole rest, so a sender that stops here
// leaves no block open. The caller holds sendLock, so no other sender here takes the free space
// between the query and the writes.
int CPeerConnections::WriteBlock(int stream, uint16_t channel, uint16_t subChannel, const uint8_t* data,
                                 size_t length) {
    int segment = 0;
    int free = m_streams.FreeSpace(stream, &segment);
    if (free < 0) return -1;
    if (free <= static_cast<int>(kBlockHeaderBytes) || segment <= static_cast<int>(kBlockHeaderBytes)) return 0;
    size_t part = length;
    // With 5000 bytes free and 10000 to send, the part is 4992; at a segment of 1400 the writes
    // are 1400 and 3600 bytes.
    if (part > static_cast<size_t>(free) - kBlockHeaderBytes) part = static_cast<size_t>(free) - kBlockHeaderBytes;
    std::vector<uint8_t> write(kBlockHeaderBytes + part);
    PutBlockHeader(write.data(), channel, subChannel, static_cast<uint32_t>(part));
    std::memcpy(write.data() + kBlockHeaderBytes, data, part);
    // The header goes with the first segment's worth; the rest is a second write.
    size_t first = write.size() <= static_cast<size_t>(segment) ? write.size() : static_cast<size_t>(segment);
    if (m_streams.Write(stream, write.data(), static_cast<int>(first)) != static_cast<int>(first)) return -1;
    size_t rest = write.size() - first;
    if (rest > 0 && m_streams.Write(stream, write.data() + first, static_cast<int>(rest)) != static_cast<int>(rest)) {
        return -1;
    }
    return static_cast<int>(part);
}

// Waits until the whole length is handed over, in as many blocks as the free space requires. Gives
// `length`, 0 when the slot is not connected, and a negative value on failure.
int CPeerConnections::Send(int number, uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length,
                           bool confirmed) {
    if (number < 1 || number > kPeerSlots) return -1;
    std::shared_ptr<std::mutex> sendLock;
    int stream = 0;
    if (!SendTarget(number, stream, sendLock)) return 0;
    // Held for the whole send so that parts of two messages do not mix.
    std::lock_guard<std::mutex> sending(*sendLock);
    if (stream == 0) return SendFragments(number, channel, subChannel, data, length, confirmed);
    auto stillOpen = [&] {
        std::lock_guard<std::mutex> guard(m_lock);
        const PeerSlot& slot = m_slots[static_cast<size_t>(number)];
        return slot.inUse && slot.connected && slot.stream == stream;
    };
    for (size_t done = 0; done < length;) {
        int written = WriteBlock(stream, channel, subChannel, data + done, length - done);
        if (written < 0) return -1;
        if (written == 0) {
            if (!stillOpen()) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done += static_cast<size_t>(written);
    }
    return static_cast<int>(length);
}

// For callers that must not wait on a stream: it writes what fits and returns the count, which may
// be below `length`. A closed slot gives -1, not 0 as in Send, since 0 here means try again.
int CPeerConnections::Offer(int number, uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length,
                            bool confirmed) {
    if (number < 1 || number > kPeerSlots) return -1;
    std::shared_ptr<std::mutex> sendLock;
    int stream = 0;
    if (!SendTarget(number, stream, sendLock)) return -1;
    std::unique_lock<std::mutex> sending(*sendLock, std::try_to_lock);
    if (!sending.owns_lock()) return 0;  // another send runs: the caller offers again
    if (stream == 0) return SendFragments(number, channel, subChannel, data, length, confirmed);
    size_t done = 0;
    while (done < length) {
        int written = WriteBlock(stream, channel, subChannel, data + done, length - done);
        if (written < 0) return -1;
        if (written == 0) break;
        done += static_cast<size_t>(written);
    }
    return static_cast<int>(done);
}

void CPeerConnections::FireEvents() {
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Swapped out under the lock and called without it, so callbacks may call Close or Info.
        events.swap(m_events);
    }
    for (const Event& event : events) {
        if (event.reason == 0 && m_callbacks.onEstablished) m_callbacks.onEstablished(event.number);
        if (event.reason != 0 && m_callbacks.onClosed) m_callbacks.onClosed(event.number, event.reason);
    }
}

void CPeerConnections::Loop() {
    std::vector<epoll_event> events(64);
    bool undelivered = false;
    // Data a receiver refused is offered again soon while receivers take
    // data, ever more seldom while they refuse it (a local reader that
    // stopped); a receiver with room again wakes the loop (RoomForData).
    int offerAgainMs = 1;
    while (!WaitForStop(0)) {
        // At most 20 ms, since Step's timers depend on the loop coming round. While data is
        // refused the wait grows 1, 2, 4, 8, 16, 20 ms.
        int count = m_epoll.Wait(events.data(), static_cast<int>(events.size()), undelivered ? offerAgainMs : 20);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (int i = 0; i < count; ++i) {
                uint64_t id = events[i].data.u64;
                if (id == kPeerWakeId) {
                    uint64_t value = 0;
                    ssize_t read = ::read(m_wake.get(), &value, sizeof(value));
                    (void)read;
                    continue;
                }
                ReadSocket(static_cast<int>(id / 2), static_cast<PeerSocket>(id % 2));
            }
            uint32_t now = m_clock.TickMs();
            for (int number = 1; number <= kPeerSlots; ++number) Step(number, now);
        }
        // Before ReadStreams, so that onEstablished comes ahead of the connection's first data;
        // the second call reports slots that reading closed.
        FireEvents();
        const bool taken = ReadStreams();
        FireEvents();
        // `undelivered` still holds the previous round's value here, so the wait doubles from the
        // second refusal in a row.
        offerAgainMs = taken || !undelivered ? 1 : std::min(2 * offerAgainMs, 20);
        undelivered = false;
        std::lock_guard<std::mutex> guard(m_lock);
        for (const PeerSlot& slot : m_slots) undelivered = undelivered || (slot.inUse && !slot.undelivered.empty());
    }
}

}  // namespace p2p
