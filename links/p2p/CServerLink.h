#pragma once
// The NAT-traversal client's link to its P2P server: one UDP socket on a
// random port, one thread. It learns the server list and this computer's
// mapped address, classifies the NAT, keeps itself registered with
// keep-alives (spaced 5 s plus 1 s per unanswered one; lost after more than
// 3) and resolves the server's name again after 10 unanswered keep-alives, at
// most once a minute. The server list is asked for at most every 2 s, and
// again while none of its servers answered an address probe.
//
// Datagrams are taken only from the current server (address replies also from
// the servers of the list); everything else is dropped. Answers to what was
// never asked are dropped too: a keyed keep-alive's (never sent), and a
// login's or report's while no login waits for its answer. Times are read
// from the clock given, so tests can step it.
#include "common/ZThreadOwner.h"
#include "p2p/CUniformRandom.h"
#include "p2p/ServerWire.h"
#include "platform/Clock.h"
#include "platform/UniqueFd.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace p2p {

struct ServerListEntry {
    std::string address;
    uint16_t port = 0;
    std::string mappedAddress;  // this client as that server saw it
    uint16_t mappedPort = 0;
    uint32_t delayMicros = 0;
};

enum NatType : int32_t {
    kNatUnknown = 0,
    kNatOpen = 1,
    kNatFullCone = 2,
    kNatRestrictedCone = 3,
    kNatPortRestrictedCone = 4,
    kNatSymmetric = 5,
    kNatTestFailed = -1,
};

// What a test or the connection layer may read of the link at one moment.
struct ServerLinkState {
    int status = 0;
    int32_t natType = 0;
    std::string clientId;
    std::string publicAddresses;
    std::vector<ServerListEntry> servers;
    sockaddr_in currentServer{};
    uint32_t unansweredKeepAlives = 0;
    uint32_t keepAliveIntervalSeconds = 0;
    uint16_t localPort = 0;
    bool incomingAllowed = true;
};

struct ServerLinkOptions {
    // How long one pass waits for a datagram; tests on a stepped clock shorten it.
    uint32_t receiveWaitMs = 2000;
    // First and last port of the random choice of the client socket.
    uint16_t lowPort = 1000;
    uint16_t highPort = 20000;
};

class CServerLink : public CZThreadOwner {
public:
    // Server messages this link does not handle itself (connect requests and
    // results, notices) go here, on the link's thread. Replacing the handler
    // waits for a call in progress, so its owner may go once it was cleared.
    using PeerMessageHandler = std::function<void(uint16_t type, const uint8_t* data, size_t length)>;

    explicit CServerLink(IClock& clock = SystemClock(), ServerLinkOptions options = {});
    ~CServerLink() override;

    // Binds the socket (the given local port, or up to 100 random ones) and
    // starts the thread. `idText` logs in with that id; null derives the id
    // from the mapped address. False when no port could be bound, or when the
    // id text carries a password ("id@password"): the login's cipher protects
    // nothing, so no password is sent this way.
    bool Start(const std::string& serverHost, uint16_t serverPort, const char* idText, uint16_t localPort);
    void Stop();
    void SetPeerMessageHandler(PeerMessageHandler handler);

    // 1 registered, 0 not yet or lost, -1 no socket, -3 deregistered by the server (a
    // login's answer). Never -2 (refused): that answers a keyed keep-alive, never sent here.
    int Status();
    ServerLinkState State();
    // Sends from the client socket to the current server (refusals of peers' requests).
    bool SendToServer(const uint8_t* data, size_t length);

private:
    uint32_t NowSeconds() { return m_clock.TickMs() / 1000; }
    bool Resolve();
    void Pass();
    void Dispatch(const uint8_t* data, size_t length, const sockaddr_in& from);
    void OnServerList(const uint8_t* data, size_t length);
    void OnAddressReply(const uint8_t* data, size_t length, const sockaddr_in& from);
    void OnKeepAliveAnswer(int32_t interval);
    void RunNatTest();
    bool SendTo(int socket, const uint8_t* data, size_t length, const sockaddr_in& to);
    int StatusLocked() const;
    bool IsOwnAddress(const std::string& address) const;
    void Loop();

    IClock& m_clock;
    ServerLinkOptions m_options;
    CUniformRandom m_random;
    std::mutex m_lock;  // the state below; the link's thread holds it while it works
    UniqueFd m_socket;
    uint16_t m_localPort = 0;
    std::string m_serverHost;
    uint16_t m_serverPort = 0;
    sockaddr_in m_currentServer{};
    bool m_resolved = false;
    std::string m_clientId;
    std::vector<std::string> m_ownAddresses;

    std::vector<ServerListEntry> m_servers;
    uint32_t m_listTimeMs = 0;
    bool m_listRequested = false;
    uint32_t m_lastListRequestMs = 0;
    uint32_t m_matchedReplies = 0;
    std::string m_publicAddresses;
    int32_t m_natType = kNatUnknown;

    bool m_answered = false;
    uint32_t m_lastAnswer = 0;
    uint32_t m_unansweredKeepAlives = 0;
    uint32_t m_keepAliveInterval = 30;
    bool m_keepAliveSent = false;
    uint32_t m_lastKeepAliveSent = 0;

    int32_t m_registrationState = 1;
    int32_t m_loginValidity = 0;
    bool m_loginAnswered = false;
    uint32_t m_lastLoginAnswer = 0;
    bool m_loginSent = false;
    bool m_loginOutstanding = false;  // a login went out and no answer to it counted yet
    bool m_loginPaused = false;       // the pause for an answer that did not check out came
    uint32_t m_lastLoginSent = 0;
    int32_t m_reportInterval = 0;
    int32_t m_incomingAllowed = 1;
    uint32_t m_lastResolution = 0;

    std::mutex m_handlerLock;  // held while the handler runs, so replacing it waits for the call
    PeerMessageHandler m_peerHandler;
};

}  // namespace p2p
