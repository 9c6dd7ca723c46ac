#pragma once
// One reliable, ordered byte stream with write boundaries over a UDP socket:
// numbered segments, acknowledgements listing the missing numbers, credit from
// the receiver's free buffers, a window of at most 20 segments, MTU probing and
// syncs that measure the reply time and find a dead peer.
//
// Only datagrams from the peer's address are taken: nobody else may answer,
// close or take over the stream. For a relayed stream that address is the
// relay's, so what it says is checked too: an acknowledgement of numbers never
// sent and syncs without capacity are dropped, and credit never exceeds the
// capacity the peer reported. An acknowledgement inside the sent range cannot
// always be told from the peer's; once a forged one was taken, the peer's own
// list as missing what it freed, and the stream closes instead of waiting for
// ever. Every public operation takes the stream's own lock; the transport's
// loop thread calls OnDatagram, Pump and Maintain.
#include "p2p/StreamSegment.h"
#include "p2p/StreamWire.h"
#include "platform/Clock.h"
#include "platform/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <vector>

namespace p2p {

struct StreamCounters {
    uint64_t segmentsSent = 0;
    uint64_t retransmissions = 0;
    uint64_t ackRequests = 0;
    uint32_t window = 0;
    uint32_t replyMicros = 0;
};

class CUdpStream {
public:
    // `sendBytes` and `receiveBytes` are at least kSegmentBytes each.
    CUdpStream(UniqueFd socket, int sendBytes, int receiveBytes, IClock& clock);
    CUdpStream(const CUdpStream&) = delete;
    CUdpStream& operator=(const CUdpStream&) = delete;

    int Fd() const { return m_socket.get(); }
    void SetPeer(const sockaddr_in& peer);

    // Free send bytes (whole free segments); 0 while the MTU is unknown.
    int FreeSpace(int* segmentPayload);
    int Write(const uint8_t* data, int length);
    int Read(uint8_t* buffer, int size);
    // Tells the peer and closes; the stream is then freed by the transport.
    void Close();

    // Loop thread: one received datagram.
    void OnDatagram(const uint8_t* data, size_t length, const sockaddr_in& from);
    // Loop thread: sends what is due; true while data waits to be sent or acknowledged.
    bool Pump();
    // Loop thread, every 20 ms: syncs and MTU probes.
    void Maintain();

    bool Closed();
    // Closed by this side, or closed and holding nothing a reader could still take.
    bool Freeable();
    StreamCounters Counters();

private:
    using Micros = std::chrono::steady_clock::time_point;

    bool SendTo(const uint8_t* data, size_t length, const sockaddr_in& to);
    void SendSync(uint16_t type, const SyncMessage& sync, const sockaddr_in& to);
    void SendAck();
    void OnSync(const uint8_t* data, size_t length);
    void OnSyncAnswer(const uint8_t* data, size_t length);
    void OnData(const uint8_t* data, size_t length);
    void OnAck(const uint8_t* data, size_t length);
    void OnMtuAnswer(const uint8_t* data, size_t length);
    // An acknowledgement listed as missing a segment already freed, or its
    // highest number lies below one taken: true while the stream stays open.
    bool NoteDisagreement(bool listsFreed, uint32_t highestReceived);
    bool SendSegment(StreamSegment& segment);
    bool InOrderDataWaits() const;
    // The sequence number that would extend the segments a reader can take.
    uint32_t NextInOrder() const;
    void CloseSocket();
    static bool SameAddress(const sockaddr_in& a, const sockaddr_in& b);

    std::mutex m_lock;
    UniqueFd m_socket;
    IClock& m_clock;
    bool m_closed = false;
    bool m_closedHere = false;
    sockaddr_in m_peer{};

    // Liveness and path.
    bool m_syncAnswered = false;
    bool m_syncSent = false;
    uint32_t m_lastSyncAnswerMs = 0;
    uint32_t m_lastSyncSentMs = 0;
    uint32_t m_syncAnswers = 0;
    uint32_t m_unansweredSyncs = 0;
    uint32_t m_replyMicros = 0;
    uint16_t m_mtu = 0;
    uint16_t m_segmentPayload = 0;
    uint32_t m_mtuAttempts = 0;
    uint32_t m_lastMtuProbeMs = 0;

    // Send side: every segment lives in exactly one of the three lists.
    std::vector<StreamSegment> m_sendSegments;
    std::vector<StreamSegment*> m_sendFree;
    std::vector<StreamSegment*> m_queued;    // oldest first
    std::vector<StreamSegment*> m_inFlight;  // by sequence number
    uint32_t m_lastSequence = 0;
    uint32_t m_newestSent = 0;  // the highest sequence number that went out
    uint32_t m_window = 0;
    uint32_t m_maxWindow = 0;
    uint32_t m_peerCapacity = 0;  // receive segments the peer's sync reported (0: none yet)
    int32_t m_credit = 0;
    uint32_t m_cleanAcks = 0;
    uint32_t m_lossyAcks = 0;
    bool m_lossSeen = false;
    uint32_t m_unansweredAckRequests = 0;
    Micros m_lastSend{};
    Micros m_lastAckRequest{};
    uint32_t m_highestTaken = 0;  // the highest number an acknowledgement taken reported
    bool m_forgerySuspected = false;
    bool m_confirmIdle = false;  // ask once: the last acknowledgement freed all in flight
    uint32_t m_forgerySuspectedMs = 0;

    // Receive side.
    std::vector<StreamSegment> m_receiveSegments;
    std::vector<StreamSegment*> m_receiveFree;
    std::vector<StreamSegment*> m_received;  // by sequence number
    uint32_t m_highestReceived = 0;
    uint32_t m_lastDelivered = 0;
    uint32_t m_highestAtLastAck = 0;
    uint32_t m_packetsSinceAck = 0;
    uint32_t m_peerHighestSent = 0;
    bool m_ackRequested = false;

    StreamCounters m_counters;
};

}  // namespace p2p
