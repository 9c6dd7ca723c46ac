#pragma once
// The peer connections of the NAT-traversal client: a table of 100 slots, each
// with a direct and a relay UDP socket, served by one loop thread on epoll (not
// a thread per slot). A slot asks the server for the peer (1004, up to 5
// times), learns the peer's addresses from the answer, probes them every
// 500 ms (at most 20 passes) until a probe answer or keep-alive comes back,
// then hands its socket to the stream transport. Peers ask the same way; their
// requests must carry the digest of this side's password and may take only a
// bounded number of slots.
//
// Datagrams on a slot socket count only from the peer: probes must carry the
// peer's id (and connection id once known); keep-alives and closes are taken
// only from the address a valid probe came from, or the peer address once
// connected. Connection ids are drawn from the system's random source.
//
// Callbacks run on the loop thread, never under the table's lock.
#include "common/ZThreadOwner.h"
#include "p2p/CServerLink.h"
#include "p2p/CStreamTransport.h"
#include "p2p/CUniformRandom.h"
#include "p2p/PeerSlot.h"
#include "platform/Clock.h"
#include "platform/Epoll.h"
#include "platform/UniqueFd.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace p2p {

constexpr int kPeerSlots = 100;
// Complete fragment messages kept for a taker that refuses them for now.
constexpr size_t kUndeliveredMessagesMax = 64;

enum PeerCloseReason : int {
    kClosedRefusedByServer = 1,
    kClosedLinkLost = 2,
    kClosedNoProbeAnswer = 3,
    kClosedByPeer = 4,
    kClosedStreamFailed = 5,
    kClosedNoServerAnswer = 6,
    kClosedNoPeerId = 7,
    kClosedPeerRefused = 8,
};

// Results a refusal carries.
constexpr int32_t kRefusedIncomingOff = -2;
constexpr int32_t kRefusedTableFull = -3;
constexpr int32_t kRefusedPassword = -4;

struct PeerCallbacks {
    std::function<void(int number)> onEstablished;
    std::function<void(int number, int reason)> onClosed;
    // Data of one stream block (or part of one); a negative result means not
    // taken: the same bytes are offered again a moment later.
    std::function<int(int number, uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length)>
        onChannelData;
};

struct PeerConnectionOptions {
    // Digest peers' requests must carry: MD5 hex of this side's password, empty for none.
    std::string expectedPasswordDigest;
    // Slots that peers' requests may hold at once.
    int incomingSlots = 8;
    // This host's IPv4 addresses offered to the peer; unset: looked up from the host name.
    std::optional<std::string> localAddresses;
};

struct PeerConnectionInfo {
    std::string peerAddress;
    uint16_t peerPort = 0;
    bool relayed = false;
    int32_t peerNatType = 0;
    uint32_t peerVersion = 0;
    int32_t ownNatType = 0;
    int stream = 0;
    uint32_t connectionId = 0;
    uint16_t directPort = 0;
};

class CPeerConnections : public CZThreadOwner {
public:
    CPeerConnections(CServerLink& link, PeerConnectionOptions options, IClock& clock = SystemClock());
    ~CPeerConnections() override;

    // Takes the server's connect messages from the link and starts the loop.
    bool Start(PeerCallbacks callbacks);
    void Stop();
    void RequestStop() override;

    // A slot number 1 to 100; -1 while not registered with the server; -2 when no slot is free.
    // With `wait`, waits until the connection is up (number) or the slot was freed (0).
    int Connect(const std::string& peerId, const char* password, bool wait);
    // Frees a slot without calling onClosed; numbers outside 1 to 100 are ignored.
    void Close(int number);
    // -1 outside 1 to 100, 0 not connected, 1 connected (info filled).
    int Info(int number, PeerConnectionInfo* info);
    // Sends data on a channel: as blocks on the connection's stream, or as
    // fragment messages of at most the current chunk size to an older peer
    // (`confirmed`: each waits for the peer's status, up to 5 s). Bytes taken;
    // 0 when not connected; -1 for a bad number or a stream write error; -3
    // when a message was not confirmed in time or could not be sent.
    int Send(int number, uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length,
             bool confirmed = false);
    // Send without waiting for the stream: the bytes it takes now, as whole
    // blocks up to its free space (0 when none fits, or while another send on
    // the connection runs); the caller offers the rest again. A fragment
    // connection sends the whole message as Send does. Negative when the
    // connection is gone, a write failed or a message was not confirmed.
    int Offer(int number, uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length,
              bool confirmed = false);

    CStreamTransport& Streams() { return m_streams; }
    // A receiver that refused data (onChannelData below 0) has room again:
    // what waits is offered at once instead of at the back-off's next turn.
    void RoomForData();

private:
    struct Event {
        int number;
        int reason;  // 0: established
    };

    void OnServerMessage(uint16_t type, const uint8_t* data, size_t length);
    void OnServerMessageLocked(uint16_t type, const uint8_t* data, size_t length);
    void OnPeerRequest(const ConnectMessage& message);
    void Refuse(const ConnectMessage& request, int32_t result);
    int OpenSlot(const std::string& peerId, uint32_t peerConnectionId, uint8_t mode, const std::string& digest);
    bool BindSlotSocket(PeerSlot& slot, PeerSocket which, uint16_t basePort);
    uint32_t NewConnectionId();
    void FreeSlot(int number, int reason);
    void CloseSlotResources(PeerSlot& slot);

    void Loop();
    void Step(int number, uint32_t now);
    void SendRequest(PeerSlot& slot, uint32_t now);
    void ProbePass(PeerSlot& slot, uint32_t now);
    // The relay the server named for the slot; false when there is none to use.
    bool RelayAddress(const PeerSlot& slot, sockaddr_in& relay);
    void SendRelayMessage(PeerSlot& slot, uint16_t type);
    void ReadSocket(int number, PeerSocket which);
    void Dispatch(int number, PeerSocket which, uint8_t* data, size_t length, const sockaddr_in& from);
    void OnProbe(int number, PeerSocket which, const uint8_t* data, size_t length, const sockaddr_in& from);
    void Establish(int number, PeerSocket which, const sockaddr_in& from);
    void SendPeer(PeerSlot& slot, PeerSocket which, const uint8_t* data, size_t length, const sockaddr_in& to);
    // The connection's stream (0: fragments) and send lock; false when it carries nothing.
    bool SendTarget(int number, int& stream, std::shared_ptr<std::mutex>& sendLock);
    // One block of at most `length` bytes, as much as the stream's free space holds: the
    // bytes taken, 0 when nothing fits now, -1 on a write error.
    int WriteBlock(int stream, uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length);
    int SendFragments(int number, uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length,
                      bool confirmed);
    bool SendFragment(PeerSlot& slot, uint8_t index);
    void OnFragment(int number, uint8_t* data, size_t length);
    void OnFragmentStatus(int number, const uint8_t* data, size_t length);
    // Offers what waits and reads the streams; true when a receiver took something.
    bool ReadStreams();
    void FireEvents();

    CServerLink& m_link;
    PeerConnectionOptions m_options;
    IClock& m_clock;
    PeerCallbacks m_callbacks;
    CStreamTransport m_streams;
    CUniformRandom m_random;
    std::string m_localAddresses;

    std::mutex m_lock;                             // the slots and the events below
    std::array<PeerSlot, kPeerSlots + 1> m_slots;  // index 0 unused: numbers are 1 to 100
    std::vector<Event> m_events;
    CEpoll m_epoll;
    UniqueFd m_wake;
    std::vector<uint8_t> m_readBuffer;  // the loop's stream reads
};

}  // namespace p2p
