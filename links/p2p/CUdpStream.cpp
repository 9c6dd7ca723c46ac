#include "p2p/CUdpStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace p2p {

namespace {

constexpr uint32_t kWindowMax = 20;
constexpr uint32_t kSyncQuietMs = 5000;
constexpr uint32_t kSyncSpacingMs = 200;
constexpr uint32_t kDeadSyncCount = 14;
constexpr uint32_t kDeadAckRequestCount = 1000;
constexpr uint32_t kMtuProbeSpacingMs = 200;
// How long acknowledgements may keep listing a freed number before the stream
// ends, and how often they are asked for meanwhile.
constexpr uint32_t kForgeryConfirmMs = 1000;
constexpr auto kSuspectAskSpacing = std::chrono::milliseconds(100);

uint32_t Seq(uint32_t number) { return number; }
uint32_t Seq(const StreamSegment* segment) { return segment->sequence; }

}  // namespace

CUdpStream::CUdpStream(UniqueFd socket, int sendBytes, int receiveBytes, IClock& clock)
    : m_socket(std::move(socket)),
      m_clock(clock),
      m_sendSegments(static_cast<size_t>(sendBytes / kSegmentBytes)),
      m_receiveSegments(static_cast<size_t>(receiveBytes / kSegmentBytes)) {
    for (auto& segment : m_sendSegments) m_sendFree.push_back(&segment);
    for (auto& segment : m_receiveSegments) m_receiveFree.push_back(&segment);
    m_queued.reserve(m_sendSegments.size());
    m_inFlight.reserve(m_sendSegments.size());
    m_received.reserve(m_receiveSegments.size());
    m_lastSend = std::chrono::steady_clock::now();
}

void CUdpStream::SetPeer(const sockaddr_in& peer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_peer = peer;
}

bool CUdpStream::SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

bool CUdpStream::SendTo(const uint8_t* data, size_t length, const sockaddr_in& to) {
    if (m_closed) return false;
    ssize_t sent =
        ::sendto(m_socket.get(), data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    return sent == static_cast<ssize_t>(length);
}

void CUdpStream::CloseSocket() { m_closed = true; }

int CUdpStream::FreeSpace(int* segmentPayload) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (segmentPayload) *segmentPayload = m_segmentPayload;
    return static_cast<int>(m_sendFree.size()) * m_segmentPayload;
}

int CUdpStream::Write(const uint8_t* data, int length) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed) return -1;
    if (m_segmentPayload == 0 || length <= 0) return 0;
    int taken = 0;
    StreamSegment* last = nullptr;
    while (taken < length && !m_sendFree.empty()) {
        StreamSegment* segment = m_sendFree.back();
        m_sendFree.pop_back();
        int chunk = std::min<int>(length - taken, m_segmentPayload);
        segment->sequence = ++m_lastSequence;
        segment->length = static_cast<uint16_t>(chunk);
        segment->endOfWrite = false;
        segment->retransmit = false;
        std::memcpy(segment->datagram + kStreamHeaderBytes, data + taken, static_cast<size_t>(chunk));
        m_queued.push_back(segment);
        last = segment;
        taken += chunk;
    }
    if (last) last->endOfWrite = true;
    if (m_window == 0) m_window = 1;
    return taken;
}

bool CUdpStream::InOrderDataWaits() const {
    return !m_received.empty() && m_received.front()->sequence == m_lastDelivered + 1;
}

int CUdpStream::Read(uint8_t* buffer, int size) {
    std::lock_guard<std::mutex> guard(m_lock);
    int delivered = 0;
    while (delivered < size && InOrderDataWaits()) {
        StreamSegment* segment = m_received.front();
        int chunk = std::min<int>(size - delivered, segment->length - segment->readOffset);
        std::memcpy(buffer + delivered, segment->datagram + kStreamHeaderBytes + segment->readOffset,
                    static_cast<size_t>(chunk));
        delivered += chunk;
        segment->readOffset = static_cast<uint16_t>(segment->readOffset + chunk);
        if (segment->readOffset < segment->length) break;  // the buffer is full
        m_lastDelivered = segment->sequence;
        m_received.erase(m_received.begin());
        m_receiveFree.push_back(segment);
        if (segment->endOfWrite) break;
    }
    if (delivered == 0 && m_closed) return -1;
    return delivered;
}

void CUdpStream::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed) return;
    if (m_peer.sin_port != 0) {
        uint8_t datagram[12];
        SendTo(datagram, BuildClose(datagram, StampNow()), m_peer);
    }
    m_closedHere = true;
    CloseSocket();
}

bool CUdpStream::Closed() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_closed;
}

bool CUdpStream::Freeable() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_closed && (m_closedHere || !InOrderDataWaits());
}

StreamCounters CUdpStream::Counters() {
    std::lock_guard<std::mutex> guard(m_lock);
    StreamCounters counters = m_counters;
    counters.window = m_window;
    counters.replyMicros = m_replyMicros;
    return counters;
}

void CUdpStream::SendSync(uint16_t type, const SyncMessage& sync, const sockaddr_in& to) {
    uint8_t datagram[20];
    SendTo(datagram, BuildSync(datagram, type, sync), to);
}

void CUdpStream::OnDatagram(const uint8_t* data, size_t length, const sockaddr_in& from) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed || m_peer.sin_port == 0 || !SameAddress(from, m_peer)) return;
    switch (StreamTypeOf(data, length)) {
    case kSync:
        OnSync(data, length);
        break;
    case kSyncAnswer:
        OnSyncAnswer(data, length);
        break;
    case kData:
        OnData(data, length);
        break;
    case kAck:
        OnAck(data, length);
        break;
    case kAckRequest:
        if (ParseAckRequest(data, length, m_peerHighestSent)) m_ackRequested = true;
        break;
    case kMtuProbe:
        if (length >= kStreamHeaderBytes) {
            uint8_t answer[kStreamHeaderBytes];
            std::memcpy(answer, data, sizeof(answer));
            answer[2] = static_cast<uint8_t>(kMtuProbeAnswer >> 8);
            answer[3] = static_cast<uint8_t>(kMtuProbeAnswer & 0xFF);
            SendTo(answer, sizeof(answer), m_peer);
        }
        break;
    case kMtuProbeAnswer:
        OnMtuAnswer(data, length);
        break;
    case kClose:
        CloseSocket();
        break;
    default:
        break;
    }
}

void CUdpStream::OnSync(const uint8_t* data, size_t length) {
    SyncMessage sync;
    // A peer without receive segments cannot take a stream: such a sync would only stop the sender.
    if (!ParseSync(data, length, sync) || sync.receiveCapacity == 0) return;
    m_peerCapacity = sync.receiveCapacity;
    m_maxWindow = std::min<uint32_t>(sync.receiveCapacity, kWindowMax);
    m_credit = std::min(sync.freeSegments, sync.receiveCapacity);
    SendSync(kSyncAnswer, sync, m_peer);
}

void CUdpStream::OnSyncAnswer(const uint8_t* data, size_t length) {
    SyncMessage sync;
    if (!ParseSync(data, length, sync)) return;
    uint32_t now = m_clock.TickMs();
    m_lastSyncAnswerMs = now;
    m_lastSyncSentMs = now;
    m_syncAnswered = true;
    m_unansweredSyncs = 0;
    ++m_syncAnswers;
    uint64_t reply = MicrosBetween(StampNow(), sync.stamp);
    if (reply > 10000000) reply = 10000000;  // a stamp from far away must not stall the sender for ever
    m_replyMicros = reply == 0 ? 1000 : static_cast<uint32_t>(reply);
}

void CUdpStream::OnData(const uint8_t* data, size_t length) {
    DataHeader header;
    if (!ParseData(data, length, header)) return;
    ++m_packetsSinceAck;
    // The last free buffer waits for the segment that extends what can be
    // read: taken by one beyond a gap, the gap could never be filled again.
    const size_t needFree = header.sequence == NextInOrder() ? 1 : 2;
    if (header.sequence > m_lastDelivered && m_receiveFree.size() >= needFree) {
        auto place = std::lower_bound(m_received.begin(), m_received.end(), header.sequence,
                                      [](const StreamSegment* s, uint32_t n) { return s->sequence < n; });
        if (place == m_received.end() || (*place)->sequence != header.sequence) {
            StreamSegment* segment = m_receiveFree.back();
            m_receiveFree.pop_back();
            segment->sequence = header.sequence;
            segment->length = header.payloadLength;
            segment->readOffset = 0;
            segment->endOfWrite = header.endOfWrite;
            std::memcpy(segment->datagram + kStreamHeaderBytes, data + kStreamHeaderBytes, header.payloadLength);
            m_received.insert(place, segment);
            m_highestReceived = std::max(m_highestReceived, header.sequence);
        }
    }
    uint32_t every = header.ackEvery == 0 ? 1 : header.ackEvery;
    if (m_packetsSinceAck >= every || header.sequence >= m_highestAtLastAck + every) SendAck();
}

uint32_t CUdpStream::NextInOrder() const {
    uint32_t next = m_lastDelivered + 1;
    for (const StreamSegment* segment : m_received) {
        if (segment->sequence != next) break;
        ++next;
    }
    return next;
}

void CUdpStream::SendAck() {
    AckMessage ack;
    ack.freeSegments = static_cast<uint16_t>(m_receiveFree.size());
    ack.highestReceived = m_highestReceived;
    ack.missing.reserve(kAckMissingMax);
    uint32_t next = m_lastDelivered + 1;
    for (const StreamSegment* segment : m_received) {
        for (; next < segment->sequence && ack.missing.size() < kAckMissingMax; ++next) ack.missing.push_back(next);
        next = segment->sequence + 1;
    }
    if (m_peerHighestSent > m_highestReceived) {
        for (next = std::max(next, m_highestReceived + 1);
             next <= m_peerHighestSent && ack.missing.size() < kAckMissingMax; ++next) {
            ack.missing.push_back(next);
        }
    }
    uint8_t datagram[16 + 4 * kAckMissingMax];
    SendTo(datagram, BuildAck(datagram, ack), m_peer);
    m_packetsSinceAck = 0;
    m_ackRequested = false;
    m_highestAtLastAck = m_highestReceived;
}

void CUdpStream::OnAck(const uint8_t* data, size_t length) {
    AckMessage ack;
    if (!ParseAck(data, length, ack)) return;
    // Numbers never sent come from no receiver of this stream: taken, they
    // would free segments that never arrived.
    if (ack.highestReceived > m_newestSent) return;
    bool listsFreed = false;
    for (uint32_t missing : ack.missing) {
        if (missing == 0 || missing > m_newestSent) return;
        listsFreed = listsFreed || !std::binary_search(m_inFlight.begin(), m_inFlight.end(), missing,
                                                       [](const auto& a, const auto& b) { return Seq(a) < Seq(b); });
    }
    if (listsFreed || ack.highestReceived < m_highestTaken) {
        if (!NoteDisagreement(listsFreed, ack.highestReceived) || listsFreed) return;
    } else {
        m_forgerySuspected = false;
        m_highestTaken = ack.highestReceived;
    }
    m_unansweredAckRequests = 0;
    uint32_t freeSegments = ack.freeSegments;
    if (m_peerCapacity > 0) freeSegments = std::min(freeSegments, m_peerCapacity);
    // Every segment the peer does not hold yet needs a free buffer there, the
    // gaps below its highest as much as those beyond: new segments sent into
    // the buffers a gap needs would leave it nowhere to land.
    int32_t notHeld = 0;
    if (!m_inFlight.empty()) {
        uint32_t newest = m_inFlight.back()->sequence;
        notHeld = newest > ack.highestReceived ? static_cast<int32_t>(newest - ack.highestReceived) : 0;
    }
    std::sort(ack.missing.begin(), ack.missing.end());
    ack.missing.erase(std::unique(ack.missing.begin(), ack.missing.end()), ack.missing.end());
    for (uint32_t missing : ack.missing)
        if (missing <= ack.highestReceived) ++notHeld;
    m_credit = static_cast<int32_t>(freeSegments) - notHeld;
    std::vector<StreamSegment*> kept;
    kept.reserve(m_inFlight.size());
    uint32_t acknowledged = 0;
    for (StreamSegment* segment : m_inFlight) {
        bool missing = std::binary_search(ack.missing.begin(), ack.missing.end(), segment->sequence);
        if (missing) {
            segment->retransmit = true;
            kept.push_back(segment);
        } else if (segment->sequence <= ack.highestReceived) {
            m_sendFree.push_back(segment);
            ++acknowledged;
        } else {
            kept.push_back(segment);
        }
    }
    m_inFlight.swap(kept);
    // The acknowledgement that frees the last segment in flight is checked by
    // one request: the answer of a peer that lacks what it freed disagrees.
    if (acknowledged > 0 && m_inFlight.empty() && m_queued.empty()) m_confirmIdle = true;
    if (!ack.missing.empty()) {
        m_cleanAcks = 0;
        m_lossSeen = true;
        if (++m_lossyAcks > 2 && m_window > 1) --m_window;
    } else {
        m_lossyAcks = 0;
        // Until the first loss the window widens by what each clean
        // acknowledgement freed (it doubles every round trip): one step per 20
        // clean ones from the start keeps a long path at a few segments per
        // round trip for the whole of a short transfer.
        if (!m_lossSeen) {
            if (m_window < m_maxWindow) {
                m_window = std::min(m_maxWindow, m_window + std::max<uint32_t>(1, acknowledged));
            }
        } else if (++m_cleanAcks > 19 && m_window < m_maxWindow) {
            ++m_window;
        }
    }
}

bool CUdpStream::NoteDisagreement(bool listsFreed, uint32_t highestReceived) {
    // A segment is freed only once an acknowledgement showed the receiver
    // holding it; a receiver never lists again what it once held, and its
    // highest number never goes down. So an acknowledgement beyond every one
    // taken that lists a freed number proves that a forged one was taken (one
    // inside the sent range cannot always be told from the peer's): what it
    // freed is lost, and the stream would wait for it for ever. It ends, so its
    // owner resets and starts anew. An older acknowledgement overtaken on the
    // way disagrees alike: that ends the stream only when the answers still
    // disagree a second later, with no agreeing one between.
    const uint32_t now = m_clock.TickMs();
    if ((listsFreed && highestReceived > m_highestTaken) ||
        (m_forgerySuspected && TickDiff(now, m_forgerySuspectedMs) >= kForgeryConfirmMs)) {
        uint8_t datagram[12];
        SendTo(datagram, BuildClose(datagram, StampNow()), m_peer);
        CloseSocket();
        return false;
    }
    if (!m_forgerySuspected) {
        m_forgerySuspected = true;
        m_forgerySuspectedMs = now;
    }
    return true;
}

void CUdpStream::OnMtuAnswer(const uint8_t* data, size_t length) {
    uint16_t size = 0;
    if (!ParseMtuSize(data, length, size)) return;
    // Only a size this side probed counts: a segment holds no more than 1400 bytes.
    if (size < kMtuProbeMin || size > kStreamDatagramMax || size <= m_mtu) return;
    m_mtu = size;
    m_segmentPayload = static_cast<uint16_t>(size - kStreamHeaderBytes);
}

bool CUdpStream::SendSegment(StreamSegment& segment) {
    DataHeader header;
    header.sequence = segment.sequence;
    header.payloadLength = segment.length;
    header.endOfWrite = segment.endOfWrite;
    // Acknowledgements after half a window keep the pipe from running dry
    // while the last segments of a window travel; a peer acknowledges more
    // often, which any sender takes.
    header.ackEvery = static_cast<uint8_t>(m_window > 1 ? m_window / 2 : 1);
    BuildDataHeader(segment.datagram, header);
    if (!SendTo(segment.datagram, kStreamHeaderBytes + segment.length, m_peer)) return false;
    m_newestSent = std::max(m_newestSent, segment.sequence);
    m_lastSend = std::chrono::steady_clock::now();
    ++m_counters.segmentsSent;
    return true;
}

bool CUdpStream::Pump() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed || m_peer.sin_port == 0) return false;
    if (m_ackRequested) SendAck();
    bool sent = false;
    for (StreamSegment* segment : m_inFlight) {
        if (!segment->retransmit) continue;
        if (!SendSegment(*segment)) return true;
        segment->retransmit = false;
        ++m_counters.retransmissions;
        sent = true;
    }
    while (!m_queued.empty() && m_credit > 0 && m_inFlight.size() < m_window) {
        StreamSegment* segment = m_queued.front();
        if (!SendSegment(*segment)) return true;
        --m_credit;
        m_queued.erase(m_queued.begin());
        m_inFlight.push_back(segment);
        sent = true;
    }
    bool waiting = !m_queued.empty() || !m_inFlight.empty() || m_forgerySuspected || m_confirmIdle;
    bool stalled = (m_credit <= 0 && !m_queued.empty()) || (m_queued.empty() && !m_inFlight.empty()) ||
                   (!m_queued.empty() && m_inFlight.size() >= m_window);
    const auto now = std::chrono::steady_clock::now();
    // While a freed number is listed as missing, fresh answers tell a
    // forgery from an overtaken acknowledgement, even on an idle stream.
    const bool ask = stalled || m_confirmIdle || (m_forgerySuspected && now - m_lastAckRequest >= kSuspectAskSpacing);
    if (!sent && ask) {
        auto wait = std::chrono::microseconds(
            std::max<uint64_t>(1000, (static_cast<uint64_t>(m_unansweredAckRequests) + 2) * m_replyMicros));
        if (now - m_lastSend > wait) {
            if (m_unansweredAckRequests >= kDeadAckRequestCount) {
                CloseSocket();
                return false;
            }
            // The newest number sent, freed or not: a peer that lacks any of
            // it lists it (the same as the newest in flight while one is).
            uint8_t datagram[16];
            SendTo(datagram, BuildAckRequest(datagram, m_newestSent, StampNow()), m_peer);
            m_lastAckRequest = now;
            m_confirmIdle = false;
            ++m_unansweredAckRequests;
            ++m_counters.ackRequests;
        }
    }
    return waiting;
}

void CUdpStream::Maintain() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed || m_peer.sin_port == 0) return;
    uint32_t now = m_clock.TickMs();
    bool quiet = (m_syncAnswered && TickDiff(now, m_lastSyncAnswerMs) < kSyncQuietMs) ||
                 (m_syncSent && TickDiff(now, m_lastSyncSentMs) < kSyncSpacingMs);
    if (!quiet) {
        if (m_unansweredSyncs > kDeadSyncCount) {
            CloseSocket();
            return;
        }
        SyncMessage sync;
        sync.stamp = StampNow();
        sync.answersReceived = m_syncAnswers;
        sync.receiveCapacity = static_cast<uint16_t>(m_receiveSegments.size());
        sync.freeSegments = static_cast<uint16_t>(m_receiveFree.size());
        SendSync(kSync, sync, m_peer);
        m_syncSent = true;
        m_lastSyncSentMs = now;
        ++m_unansweredSyncs;
    }
    if (m_syncAnswers > 0 && m_mtu == 0 &&
        (m_mtuAttempts == 0 || TickDiff(now, m_lastMtuProbeMs) >= kMtuProbeSpacingMs)) {
        int size = static_cast<int>(kStreamDatagramMax) - 64 * static_cast<int>(m_mtuAttempts);
        if (size < static_cast<int>(kMtuProbeMin)) size = kMtuProbeMin;
        uint8_t datagram[kStreamDatagramMax];
        SendTo(datagram, BuildMtuProbe(datagram, StampNow(), static_cast<uint16_t>(size)), m_peer);
        ++m_mtuAttempts;
        m_lastMtuProbeMs = now;
    }
}

}  // namespace p2p
