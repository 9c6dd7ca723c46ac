/*
 * Keeps a UDP socket in touch with a P2P server from one background thread. Each turn of Loop runs
 * Pass, which picks at most one due step, then waits for a datagram and gives it to Dispatch,
 * whose handlers update the state the next Pass decides on. A link normally resolves the server,
 * asks for the list, probes the listed servers, tests the NAT once two replies matched, and then
 * logs in or sends keep-alives. m_lock guards this state; the peer handler runs with m_lock
 * released, so it can call SendToServer.
 */
#include "p2p/CServerLink.h"

#include "common/LogWrite.h"
#include "p2p/BoundUdpSocket.h"
#include "p2p/ByteOrder.h"
#include "p2p/StreamWire.h"
#include "rtsp/Md5.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace p2p {

namespace {

// Random ports may already be taken, hence many tries; a fixed local port gets one.
constexpr int kBindTries = 100;
constexpr uint32_t kLostAfterUnanswered = 3;
constexpr uint32_t kResolveAgainAfterUnanswered = 10;
constexpr uint32_t kResolveSpacingSeconds = 60;
constexpr uint32_t kLoginSpacingSeconds = 10;
// List requests keep 2 s apart whatever the length of a pass.
constexpr uint32_t kListRequestSpacingMs = 2000;
// A list whose servers all left their address probes unanswered this long is asked for again.
constexpr uint32_t kAddressReplyWaitMs = 3000;

std::string AddressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    return text;
}

// Takes the port in host order. The address is reset first, so nothing of an earlier value
// survives text that does not parse.
bool MakeAddress(const std::string& text, uint16_t port, sockaddr_in& address) {
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return inet_pton(AF_INET, text.c_str(), &address.sin_addr) == 1;
}

// Four decimal numbers from 0 to 255 joined by dots, the first above 0.
bool IsDottedAddress(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) != 0;
}

// Takes the first result. Asking for AF_INET is what makes the cast to sockaddr_in valid. On
// failure `address` is left as it was.
bool LookUpIpv4(const std::string& host, in_addr& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Looks up this computer's own host name. An empty result is no error for Start; it just means
// that no mapped address can be recognised as an own one.
std::vector<std::string> OwnIpv4Addresses() {
    std::vector<std::string> addresses;
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) return addresses;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* item = found; item; item = item->ai_next) {
        std::string text = AddressText(*reinterpret_cast<sockaddr_in*>(item->ai_addr));
        if (text != "127.0.0.1") addresses.push_back(text);
    }
    freeaddrinfo(found);
    return addresses;
}

// Wall time goes into messages and delay sums; spacings and timeouts are counted on m_clock
// instead.
StreamStamp WallNow() { return StampNow(); }

}  // namespace

CServerLink::CServerLink(IClock& clock, ServerLinkOptions options) : m_clock(clock), m_options(options) {}

// The thread works on this object, so it has to be joined before the members go.
CServerLink::~CServerLink() { Stop(); }

void CServerLink::SetPeerMessageHandler(PeerMessageHandler handler) {
    // Waits for a call in progress: once this returns, the old handler is not called any more.
    std::lock_guard<std::mutex> guard(m_handlerLock);
    m_peerHandler = std::move(handler);
}

bool CServerLink::Start(const std::string& serverHost, uint16_t serverPort, const char* idText, uint16_t localPort) {
    // Has to come before the lock: Stop takes m_lock itself, and the mutex is not recursive.
    Stop();
    std::lock_guard<std::mutex> guard(m_lock);
    m_serverHost = serverHost.substr(0, 99);
    m_serverPort = serverPort;
    m_clientId.clear();
    // These values suit a null id: validity 0 means no login is ever due, and a state above 0 lets
    // keep-alives go out as soon as an address reply has given an id.
    m_registrationState = 1;
    m_loginValidity = 0;
    m_reportInterval = 0;
    m_incomingAllowed = 1;
    if (idText) {
        std::string text = idText;
        size_t at = text.find('@');
        if (at != std::string::npos) {
            // The login's cipher is keyed by the message itself: a password
            // would travel as good as in clear, so none is sent this way.
            LogWrite("p2p client: a password cannot be sent to the P2P server, the client does not start\r\n");
            return false;
        }
        m_clientId = text.substr(0, 99);
        m_loginValidity = 3600;
        // Neither 0, which Status reports as -3, nor above 0, which would allow keep-alives: these
        // wait until a login answer sets the state.
        m_registrationState = -1;
        m_reportInterval = static_cast<int32_t>(m_random.Between(3600, 7200));
    }
    m_keepAliveInterval = 30;
    for (int attempt = 0; attempt < (localPort ? 1 : kBindTries) && !m_socket.valid(); ++attempt) {
        uint16_t port =
            localPort ? localPort : static_cast<uint16_t>(m_random.Between(m_options.lowPort, m_options.highPort));
        UniqueFd candidate = BoundUdpSocket(port, SOCK_CLOEXEC);
        if (candidate.valid()) {
            m_socket = std::move(candidate);
            m_localPort = port;
        }
    }
    if (!m_socket.valid()) {
        LogWrite("p2p client: no UDP port could be bound\r\n");
        return false;
    }
    m_ownAddresses = OwnIpv4Addresses();
    ResetStopRequest();
    // m_lock is still held here, so the new thread's first Resolve waits until Start returns.
    if (!StartNamedThread("p2p-server", [this] { Loop(); })) {
        // Without a socket Status reports -1, as after any other failed start.
        m_socket.reset();
        return false;
    }
    return true;
}

// The join comes before the lock because the thread takes m_lock in its passes; joining with it
// held would deadlock. The socket is closed only after the join, so the thread never polls a
// closed descriptor. The client id and local port keep their values, and State still shows them
// afterwards.
void CServerLink::Stop() {
    RequestStop();
    JoinThreads();
    std::lock_guard<std::mutex> guard(m_lock);
    m_socket.reset();
    m_resolved = false;
    m_servers.clear();
    m_matchedReplies = 0;
    m_publicAddresses.clear();
    m_natType = kNatUnknown;
    m_answered = false;
    m_unansweredKeepAlives = 0;
    m_keepAliveSent = false;
    m_listRequested = false;
    m_loginAnswered = false;
    m_loginSent = false;
    m_loginOutstanding = false;
    m_loginPaused = false;
}

// The caller holds m_lock. A missing socket outranks a deregistration, and that outranks the
// keep-alive count. With an answer received, 3 unanswered keep-alives still give 1 and the fourth
// gives 0.
int CServerLink::StatusLocked() const {
    if (!m_socket.valid()) return -1;
    if (m_registrationState == 0) return -3;
    return m_answered && m_unansweredKeepAlives <= kLostAfterUnanswered ? 1 : 0;
}

int CServerLink::Status() {
    std::lock_guard<std::mutex> guard(m_lock);
    return StatusLocked();
}

// Copies everything under one lock, so the fields belong to the same moment.
ServerLinkState CServerLink::State() {
    std::lock_guard<std::mutex> guard(m_lock);
    ServerLinkState state;
    state.status = StatusLocked();
    state.natType = m_natType;
    state.clientId = m_clientId;
    state.publicAddresses = m_publicAddresses;
    state.servers = m_servers;
    state.currentServer = m_currentServer;
    state.unansweredKeepAlives = m_unansweredKeepAlives;
    state.keepAliveIntervalSeconds = m_keepAliveInterval;
    state.localPort = m_localPort;
    state.incomingAllowed = m_incomingAllowed != 0;
    return state;
}

// Copies the descriptor and address under the lock but sends after releasing it, since SendTo may
// wait about 2 s on a full queue. Returns false before the server's name is resolved.
bool CServerLink::SendToServer(const uint8_t* data, size_t length) {
    int socket = -1;
    sockaddr_in to{};
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_socket.valid() || !m_resolved) return false;
        socket = m_socket.get();
        to = m_currentServer;
    }
    // Called on the link's thread (from the peer handler), so the socket stays open meanwhile.
    return SendTo(socket, data, length, to);
}

bool CServerLink::SendTo(int socket, const uint8_t* data, size_t length, const sockaddr_in& to) {
    // A full send queue clears within moments: up to 200 tries, 10 ms apart.
    for (int attempt = 0; attempt < 200; ++attempt) {
        ssize_t sent = ::sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        if (sent == static_cast<ssize_t>(length)) return true;
        // Only ENOBUFS is worth another try; other errors end the send at once.
        if (sent >= 0 || errno != ENOBUFS) return false;
        // A stop request cuts the waiting short, so Stop is not held up by a full queue.
        if (WaitForStop(10)) return false;
    }
    return false;
}

// The caller holds m_lock. A failed lookup returns before the server, list or NAT type is touched,
// so a link already running goes on with its old server.
bool CServerLink::Resolve() {
    // Stamped before the lookup, so a failed one also counts towards the 60 s spacing.
    m_lastResolution = NowSeconds();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_serverPort);
    if (IsDottedAddress(m_serverHost)) {
        inet_pton(AF_INET, m_serverHost.c_str(), &address.sin_addr);
    } else if (!LookUpIpv4(m_serverHost, address.sin_addr)) {
        LogWrite("p2p client: cannot resolve the server %s\r\n", m_serverHost.c_str());
        return false;
    }
    m_currentServer = address;
    m_resolved = true;
    // The list and the mapped addresses came by way of the earlier server. Emptying the list makes
    // Pass ask for a new one, and the unknown type lets the NAT test run again. The client id is
    // kept.
    m_servers.clear();
    m_natType = kNatUnknown;
    m_matchedReplies = 0;
    m_publicAddresses.clear();
    return true;
}

// First tries to resolve the name every 2 s until it succeeds or a stop is requested, then
// alternates passes and receives.
void CServerLink::Loop() {
    while (!WaitForStop(0)) {
        bool resolved = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            resolved = Resolve();
        }
        if (resolved) break;
        if (WaitForStop(2000)) return;
    }
    std::vector<uint8_t> buffer(kServerDatagramMax);
    while (!WaitForStop(0)) {
        Pass();
        // Read without m_lock: the socket changes only in Start and Stop, while this thread is not
        // running.
        pollfd ready{m_socket.get(), POLLIN, 0};
        // This wait also sets the rhythm of the passes. An idle link makes one every
        // receiveWaitMs, and a datagram brings the next one early, which is why Pass checks
        // spacings itself. Stop may have to wait this long too.
        if (poll(&ready, 1, static_cast<int>(m_options.receiveWaitMs)) <= 0) continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        ssize_t length = recvfrom(m_socket.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length <= 0 || from.sin_family != AF_INET) continue;
        Dispatch(buffer.data(), static_cast<size_t>(length), from);
    }
}

void CServerLink::Pass() {
    bool natTestDue = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const uint32_t nowMs = m_clock.TickMs();  // one reading per pass
        // Seconds made from a 32-bit millisecond count fall from 4294967 back to 0, so a plain
        // difference fails across that point. The comparisons of `now` with an earlier time below
        // treat a clock that went back as due.
        const uint32_t now = nowMs / 1000;
        uint8_t message[kServerDatagramMax];
        // The count stays at 10 or more until an answer arrives, so a silent server is looked up
        // again after each further 60 s.
        if (m_unansweredKeepAlives >= kResolveAgainAfterUnanswered &&
            (now - m_lastResolution >= kResolveSpacingSeconds || now < m_lastResolution)) {
            Resolve();
        }
        // Without a list, or with one none of whose servers answered while no id
        // is known yet (nothing else would be sent), the list is asked for again.
        bool listWanted = m_servers.empty() || (m_matchedReplies == 0 && m_clientId.empty() &&
                                                TickDiff(nowMs, m_listTimeMs) >= kAddressReplyWaitMs);
        if (listWanted) {
            if (!m_listRequested || TickDiff(nowMs, m_lastListRequestMs) >= kListRequestSpacingMs) {
                SendTo(m_socket.get(), message, BuildListRequest(message, WallNow().seconds), m_currentServer);
                m_listRequested = true;
                m_lastListRequestMs = nowMs;
            }
        } else if (m_matchedReplies > 1 && m_natType == kNatUnknown) {
            // Only noted here: RunNatTest takes m_lock itself and waits for answers, so it runs
            // after this block. With a single matched reply the branch below is taken instead, and
            // logins and keep-alives go out with the type still unknown.
            natTestDue = true;
        } else if (!m_clientId.empty()) {
            // An answer at second 1000 with validity 3600 makes the next login due at 4600. A
            // validity of 0 or less in an answer ends further logins.
            bool loginDue = m_loginValidity > 0 &&
                            (!m_loginAnswered || now - m_lastLoginAnswer >= static_cast<uint32_t>(m_loginValidity) ||
                             now < m_lastLoginAnswer);
            // Counted from the last answer, not the last send: with an interval of 30, an answer
            // at second 1000 makes the next one due at 1030.
            bool keepAliveDue = now >= m_lastAnswer + m_keepAliveInterval || now < m_lastAnswer || !m_answered;
            // The count already includes the keep-alive just sent: after a first one at second
            // 100, the next go at 106 and 113 at the earliest.
            bool keepAliveSpaced = !m_keepAliveSent || now < m_lastKeepAliveSent ||
                                   now - m_lastKeepAliveSent >= 5 + m_unansweredKeepAlives;
            // A due login comes first; no keep-alive is sent until it is answered, even while the
            // login waits out its 10 s spacing.
            if (loginDue) {
                if (!m_loginSent || now - m_lastLoginSent >= kLoginSpacingSeconds || now < m_lastLoginSent) {
                    StreamStamp stamp = WallNow();
                    size_t length = BuildLogin(message, stamp.seconds, stamp.micros, m_clientId + "|");
                    SendTo(m_socket.get(), message, length, m_currentServer);
                    m_loginSent = true;
                    // Every login sent opens the way for one accepted answer and, through the flag
                    // below, for one pause.
                    m_loginOutstanding = true;
                    m_loginPaused = false;
                    m_lastLoginSent = now;
                }
            } else if (m_registrationState > 0 && keepAliveDue && keepAliveSpaced) {
                KeepAlive keepAlive;
                keepAlive.time = WallNow().seconds;
                keepAlive.natType = m_natType;
                keepAlive.clientId = m_clientId;
                SendTo(m_socket.get(), message, BuildKeepAlive(message, keepAlive), m_currentServer);
                m_keepAliveSent = true;
                m_lastKeepAliveSent = now;
                // Counted when sent, whether or not the send succeeded; OnKeepAliveAnswer sets it
                // back to 0.
                ++m_unansweredKeepAlives;
            }
        }
    }
    if (natTestDue) RunNatTest();
}

// Sorts a datagram by type and updates the state under m_lock. What has to wait or call out is
// only marked there and done after the lock is released.
void CServerLink::Dispatch(const uint8_t* data, size_t length, const sockaddr_in& from) {
    uint16_t type = ServerTypeOf(data, length);
    if (type == 0) return;
    bool forPeers = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (type == kAddressReply) {
            OnAddressReply(data, length, from);  // matched against every listed server
            return;
        }
        // Both sides are in network byte order, so they compare without conversion.
        if (from.sin_addr.s_addr != m_currentServer.sin_addr.s_addr || from.sin_port != m_currentServer.sin_port) {
            return;
        }
        int32_t value = 0;
        CheckedAnswer checked;
        switch (type) {
        case kKeepAliveAnswer:
        case kKeepAliveAnswerNew:
            if (ParseKeepAliveAnswer(data, length, value)) OnKeepAliveAnswer(value);
            return;
        case kClientIdAssigned: {
            std::string assigned;
            // Replaces the given or derived id; later logins and keep-alives carry the assigned
            // one.
            if (ParseClientIdAssigned(data, length, assigned)) m_clientId = assigned;
            return;
        }
        case kKeyedKeepAliveAnswer:
            // It answers a keyed keep-alive, which this link never sends: one
            // can only be forged, and a refusal taken would end P2P until a restart.
            return;
        case kLoginAnswer:
            // Only a login sent may be answered: anything else, however well
            // it checks out, would deregister or pause the link for a stranger.
            if (!m_loginOutstanding) return;
            if (!ParseCheckedAnswer(data, length, checked)) {
                // The pause the server expects comes once per login sent, so
                // forgeries cannot add pauses up.
                if (m_loginPaused) return;
                m_loginPaused = true;
                // Leaves the switch and the locked block, so the pause below does not keep Status
                // and State waiting.
                break;
            }
            // A first value of 0 makes Status report -3; one above 0 lets keep-alives go out.
            m_registrationState = checked.first;
            m_loginValidity = checked.second;
            m_loginAnswered = true;
            m_loginOutstanding = false;
            m_lastLoginAnswer = NowSeconds();
            return;
        case kReportSettings:
            // Settings count only between a login and its accepted answer, since that answer
            // clears m_loginOutstanding.
            if (!m_loginOutstanding || !ParseCheckedAnswer(data, length, checked)) return;
            m_incomingAllowed = checked.first;
            m_reportInterval = checked.second < 3600 ? 3600 : checked.second;
            return;
        case kServerList:
            OnServerList(data, length);
            return;
        case kConnectRequest:
        case kConnectResult:
        case kServerNotice:
            forPeers = true;
            break;
        default:
            return;
        }
    }
    if (type == kLoginAnswer) {
        WaitForStop(2000);  // a login answer that does not check out: pause as the server expects
        return;
    }
    if (!forPeers) return;
    std::lock_guard<std::mutex> guard(m_handlerLock);
    // `data` points into Loop's receive buffer, which the next datagram overwrites, so a handler
    // that needs the bytes later must copy them. It must not call SetPeerMessageHandler, which
    // would wait for the lock held here.
    if (m_peerHandler) m_peerHandler(type, data, length);
}

void CServerLink::OnKeepAliveAnswer(int32_t interval) {
    // An interval outside 1 to 120 s is ignored and the old one stays, but the answer still counts
    // as a sign of life.
    if (interval >= 1 && interval <= 120) m_keepAliveInterval = static_cast<uint32_t>(interval);
    m_answered = true;
    m_lastAnswer = NowSeconds();
    m_unansweredKeepAlives = 0;
}

// Called with m_lock held. Replaces the whole list and probes each server for the address it sees;
// a list that does not parse changes nothing.
void CServerLink::OnServerList(const uint8_t* data, size_t length) {
    std::vector<ServerEndpoint> endpoints;
    if (!ParseServerList(data, length, endpoints)) return;
    m_servers.clear();
    // Starts the wait after which Pass may ask for the list again.
    m_listTimeMs = m_clock.TickMs();
    uint8_t probe[12];
    for (const ServerEndpoint& endpoint : endpoints) {
        ServerListEntry entry;
        entry.address = endpoint.address;
        entry.port = endpoint.port;
        // Entries whose address does not parse stay in the list; they just get no probe.
        m_servers.push_back(entry);
        sockaddr_in to{};
        // Stamped anew for each probe: the reply brings the stamp back, and OnAddressReply takes
        // the delay from it.
        StreamStamp stamp = WallNow();
        if (MakeAddress(endpoint.address, endpoint.port, to)) {
            SendTo(m_socket.get(), probe, BuildAddressProbe(probe, stamp.seconds, stamp.micros), to);
        }
    }
}

bool CServerLink::IsOwnAddress(const std::string& address) const {
    for (const std::string& own : m_ownAddresses) {
        if (own == address) return true;
    }
    return false;
}

// Called with m_lock held. The first list entry with the sender's address and port takes the
// reply; without such an entry it is dropped.
void CServerLink::OnAddressReply(const uint8_t* data, size_t length, const sockaddr_in& from) {
    AddressReply reply;
    if (!ParseAddressReply(data, length, reply)) return;
    std::string source = AddressText(from);
    StreamStamp now = WallNow();
    for (ServerListEntry& entry : m_servers) {
        // The port too: anyone else on the server's host could answer otherwise.
        if (entry.address != source || entry.port != ntohs(from.sin_port)) continue;
        // A mapped address that this computer owns means no translation on the way. Being below
        // kNatOpen covers unknown and failed; a type already found stays.
        if (m_natType < kNatOpen && IsOwnAddress(reply.mappedAddress)) m_natType = kNatOpen;
        entry.mappedAddress = reply.mappedAddress;
        entry.mappedPort = reply.mappedPort;
        StreamStamp echoed{reply.seconds, reply.micros};
        // A reply without a time gets delay 0, which RunNatTest passes over when it looks for the
        // nearest server.
        uint64_t delay = reply.seconds == 0 ? 0 : MicrosBetween(now, echoed);
        entry.delayMicros = delay > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(delay);
        if (m_publicAddresses.find(reply.mappedAddress + ",") == std::string::npos &&
            m_publicAddresses.size() + reply.mappedAddress.size() + 1 <= 99) {
            m_publicAddresses += reply.mappedAddress + ",";
        }
        // The first server to reply becomes the current one, and Dispatch then takes other
        // messages from it alone. Later replies only raise the count.
        if (m_matchedReplies++ == 0) {
            MakeAddress(entry.address, entry.port, m_currentServer);
            // Derived once from the mapped address, port, delay and time; an id that is already
            // there is never replaced here.
            if (m_clientId.empty()) {
                char text[128];
                std::snprintf(text, sizeof(text), "%s:%d:%d:%d", entry.mappedAddress.c_str(), entry.mappedPort,
                              static_cast<int>(entry.delayMicros), static_cast<int>(now.seconds));
                m_clientId = rtsp::Md5Hex(text);
            }
        }
        return;
    }
}

// Runs on the link's thread without m_lock, working on copies, so Status and State stay quick
// during the waits. Each way out stores a type other than unknown, so Pass does not start the test
// again until Resolve clears it.
void CServerLink::RunNatTest() {
    std::vector<ServerListEntry> servers;
    sockaddr_in current{};
    {
        std::lock_guard<std::mutex> guard(m_lock);
        servers = m_servers;
        current = m_currentServer;
    }
    auto finish = [this](int32_t type) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_natType = type;
        LogWrite("p2p client: NAT type %d\r\n", type);
    };
    if (servers.size() < 2) return finish(kNatTestFailed);
    for (size_t i = 0; i < servers.size(); ++i) {
        for (size_t j = i + 1; j < servers.size(); ++j) {
            // Servers that saw different ports, say 40000 and 40001, mean that the mapping depends
            // on the destination. Port 0 stands for a server that has not replied and is passed
            // over.
            if (servers[i].mappedPort && servers[j].mappedPort && servers[i].mappedPort != servers[j].mappedPort) {
                return finish(kNatSymmetric);
            }
        }
    }
    std::string currentText = AddressText(current);
    const ServerListEntry* other = nullptr;
    for (const ServerListEntry& entry : servers) {
        // The second server should be another host with a measured delay; of those, the quickest
        // is taken.
        if (entry.address == currentText || entry.delayMicros == 0) continue;
        if (!other || entry.delayMicros < other->delayMicros) other = &entry;
    }
    // Falls back to the first entry, which exists because the size was checked above.
    if (!other) other = &servers[0];
    sockaddr_in otherPlus{};
    sockaddr_in otherMain{};
    MakeAddress(other->address, static_cast<uint16_t>(other->port + 1), otherPlus);
    MakeAddress(other->address, other->port, otherMain);

    UniqueFd sockets[3];
    uint8_t message[24];
    const uint8_t hello[6] = {'H', 'E', 'L', 'L', 'O', 0};
    NatTest test;
    test.otherAddress = other->address;
    test.otherPort = other->port;
    // Fresh sockets start without any NAT mapping. Socket 0 writes to the current server alone,
    // socket 1 also to the other server's next port, socket 2 also to its main port. The greeting
    // goes out before the test request, so the NAT has seen that destination by the time answers
    // come.
    for (uint16_t i = 0; i < 3; ++i) {
        sockets[i].reset(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (!sockets[i].valid()) return finish(kNatTestFailed);
        if (i == 1) SendTo(sockets[i].get(), hello, sizeof(hello), otherPlus);
        if (i == 2) SendTo(sockets[i].get(), hello, sizeof(hello), otherMain);
        test.socketIndex = i;
        SendTo(sockets[i].get(), message, BuildNatTest(message, test), current);
    }
    int32_t best = 0;
    // Five rounds of up to 100 ms. An answer does not end the loop early, because one on a lower
    // socket may still follow.
    for (int round = 0; round < 5 && !WaitForStop(0); ++round) {
        pollfd ready[3];
        for (int i = 0; i < 3; ++i) ready[i] = {sockets[i].get(), POLLIN, 0};
        if (poll(ready, 3, 100) <= 0) continue;
        for (int i = 0; i < 3; ++i) {
            if (!(ready[i].revents & POLLIN)) continue;
            uint8_t answer[100];
            ssize_t length = recv(sockets[i].get(), answer, sizeof(answer), MSG_DONTWAIT);
            if (length >= 2 && GetLe16(answer) == kServerMagic) {
                // The socket number maps onto NatType: 0 gives full cone (2), 1 restricted (3), 2
                // port restricted (4). The lowest wins as the least strict: answers on sockets 1
                // and 2 give 3.
                int32_t candidate = 2 + i;
                if (best == 0 || candidate < best) best = candidate;
            }
        }
    }
    finish(best == 0 ? kNatTestFailed : best);
}

}  // namespace p2p
