/*
 * Callers on other threads look a stream up by handle, act on it and signal an eventfd, while the
 * loop thread does the socket reads, the pumping and the upkeep. The map and the handle counter
 * sit behind m_listLock, and a shared_ptr keeps a stream alive for whoever found it. Each turn
 * waits in epoll, drains readable sockets, pumps the streams, maintains them when 20 ms have
 * passed and then tells the data handler. Closing only marks a stream; a later upkeep pass erases
 * it once the stream reports itself freeable.
 */
#include "p2p/CStreamTransport.h"

#include "p2p/StreamSegment.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <new>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <vector>

namespace p2p {

namespace {

// Stream handles start at 1, so 0 as epoll user data cannot be mistaken for a stream.
constexpr uint64_t kWakeId = 0;
constexpr uint32_t kMaintainEveryMs = 20;
constexpr int kDatagramsPerTurn = 64;  // one busy socket does not starve the others

}  // namespace

CStreamTransport::CStreamTransport(IClock& clock) : m_clock(clock) {}

CStreamTransport::~CStreamTransport() { Stop(); }

bool CStreamTransport::Start() {
    if (Started()) return true;
    if (!m_epoll.Valid() && !m_epoll.Create()) return false;
    if (!m_wake.valid()) {
        m_wake.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!m_wake.valid() || !m_epoll.Add(m_wake.get(), EPOLLIN, kWakeId)) return false;
    }
    // Cleared before the thread starts, since the loop tests the stop request before its first
    // turn.
    ResetStopRequest();
    return StartNamedThread("p2p-stream", [this] { Loop(); });
}

void CStreamTransport::RequestStop() {
    CZThreadOwner::RequestStop();
    // The wake follows the request, so a loop that leaves its wait finds the request already set.
    Wake();
}

void CStreamTransport::Stop() {
    RequestStop();
    JoinThreads();
    // The loop thread has ended by now, so no turn works on these sockets while they leave the
    // epoll set. A stream another caller still holds from Find lives until that caller lets go.
    std::lock_guard<std::mutex> guard(m_listLock);
    for (auto& entry : m_streams) m_epoll.Remove(entry.second->Fd());
    m_streams.clear();
}

void CStreamTransport::Wake() {
    if (!m_wake.valid()) return;
    uint64_t one = 1;
    ssize_t written = ::write(m_wake.get(), &one, sizeof(one));
    (void)written;  // a full counter already wakes the loop
}

int CStreamTransport::Create(UniqueFd socket, int sendBytes, int receiveBytes) {
    if (!socket.valid()) return -1;
    if (sendBytes < kSegmentBytes || receiveBytes < kSegmentBytes) return -3;
    int flags = fcntl(socket.get(), F_GETFL);
    if (flags < 0 || fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) < 0) return -1;
    std::shared_ptr<CUdpStream> stream;
    try {
        stream = std::make_shared<CUdpStream>(std::move(socket), sendBytes, receiveBytes, m_clock);
    } catch (const std::bad_alloc&) {
        return -2;
    }
    std::lock_guard<std::mutex> guard(m_listLock);
    int handle = m_nextHandle++;
    // The lock spans the add and the insert: if a datagram arrives in between, the loop waits in
    // Find until the stream is in the map. A failed add uses up its handle number.
    if (!m_epoll.Add(stream->Fd(), EPOLLIN, static_cast<uint64_t>(handle))) return -1;
    m_streams[handle] = stream;
    return handle;
}

// The lock covers the lookup alone, so slow work on one stream does not hold up calls for others.
std::shared_ptr<CUdpStream> CStreamTransport::Find(int handle) {
    std::lock_guard<std::mutex> guard(m_listLock);
    auto found = m_streams.find(handle);
    return found == m_streams.end() ? nullptr : found->second;
}

bool CStreamTransport::SetPeer(int handle, const char* address, uint16_t port) {
    auto stream = Find(handle);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // inet_pton takes dotted IPv4 text only, so a host name such as "localhost" is refused.
    if (!stream || !address || port == 0 || inet_pton(AF_INET, address, &peer.sin_addr) != 1) return false;
    stream->SetPeer(peer);
    Wake();
    return true;
}

int CStreamTransport::FreeSpace(int handle, int* segmentPayload) {
    auto stream = Find(handle);
    return stream ? stream->FreeSpace(segmentPayload) : -1;
}

int CStreamTransport::Write(int handle, const void* data, int length) {
    auto stream = Find(handle);
    if (!stream) return -1;
    int taken = stream->Write(static_cast<const uint8_t*>(data), length);
    if (taken > 0) Wake();
    return taken;
}

int CStreamTransport::Read(int handle, void* buffer, int size) {
    auto stream = Find(handle);
    if (!stream) return -1;
    int read = stream->Read(static_cast<uint8_t*>(buffer), size);
    if (read > 0) Wake();  // freed receive segments: the peer may send again
    return read;
}

void CStreamTransport::Close(int handle) {
    auto stream = Find(handle);
    if (!stream) return;
    // The handle stays in the map until FreeClosedStreams finds the stream freeable.
    stream->Close();
    Wake();
}

void CStreamTransport::SetDataHandler(std::function<void()> handler) {
    // The loop holds this lock while it calls the handler, so after this returns the old handler
    // is no longer running. For the same reason a handler must not call this method.
    std::lock_guard<std::mutex> guard(m_handlerLock);
    m_dataHandler = std::move(handler);
}

StreamCounters CStreamTransport::Counters(int handle) {
    auto stream = Find(handle);
    return stream ? stream->Counters() : StreamCounters{};
}

void CStreamTransport::ReadDatagrams(CUdpStream& stream) {
    uint8_t datagram[kStreamDatagramMax];
    for (int i = 0; i < kDatagramsPerTurn; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        ssize_t length = ::recvfrom(stream.Fd(), datagram, sizeof(datagram), MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length < 0) return;
        // Zero bytes from a UDP socket is an empty datagram, not an end of stream, so reading goes
        // on.
        if (length == 0 || fromLength < sizeof(from) || from.sin_family != AF_INET) continue;
        stream.OnDatagram(datagram, static_cast<size_t>(length), from);
    }
}

void CStreamTransport::FreeClosedStreams() {
    std::lock_guard<std::mutex> guard(m_listLock);
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        // The descriptor leaves the epoll set before the erase below can close it.
        if (it->second->Closed()) m_epoll.Remove(it->second->Fd());
        if (it->second->Freeable()) {
            it = m_streams.erase(it);
        } else {
            ++it;
        }
    }
}

void CStreamTransport::Loop() {
    std::vector<epoll_event> events(64);
    uint32_t lastMaintain = m_clock.TickMs();
    // Each stream tells when it wants its next turn: at once while it sends,
    // later while it waits on a peer that has no room.
    int nextTurnMs = static_cast<int>(kMaintainEveryMs);
    while (!WaitForStop(0)) {
        int count = m_epoll.Wait(events.data(), static_cast<int>(events.size()), nextTurnMs);
        bool readAny = false;
        for (int i = 0; i < count; ++i) {
            if (events[i].data.u64 == kWakeId) {
                uint64_t value = 0;
                // One read sets the counter back to zero, so ten wakes cost one turn. Left unread,
                // the eventfd would stay readable.
                ssize_t read = ::read(m_wake.get(), &value, sizeof(value));
                (void)read;
                continue;
            }
            auto stream = Find(static_cast<int>(events[i].data.u64));
            if (stream) ReadDatagrams(*stream);
            readAny = true;
        }
        // Pump and Maintain work on this copy without m_listLock, so Create and Find need not wait
        // for them.
        std::vector<std::shared_ptr<CUdpStream>> streams;
        {
            std::lock_guard<std::mutex> guard(m_listLock);
            streams.reserve(m_streams.size());
            for (auto& entry : m_streams) streams.push_back(entry.second);
        }
        nextTurnMs = static_cast<int>(kMaintainEveryMs);
        for (auto& stream : streams) {
            int wanted = stream->Pump();
            // The earliest wish wins and a negative one is ignored: 5, -1 and 0 give 0.
            if (wanted >= 0 && wanted < nextTurnMs) nextTurnMs = wanted;
        }
        uint32_t now = m_clock.TickMs();
        if (TickDiff(now, lastMaintain) >= kMaintainEveryMs) {
            lastMaintain = now;
            for (auto& stream : streams) stream->Maintain();
            FreeClosedStreams();
            readAny = true;
        }
        const int toMaintain =
            static_cast<int>(kMaintainEveryMs - std::min(kMaintainEveryMs, TickDiff(now, lastMaintain)));
        // With upkeep 13 ms ago, toMaintain is 7 and a wish of 20 becomes 7. A wish of 0 becomes
        // 1, so a busy sender does not spin the loop.
        nextTurnMs = std::max(1, std::min(nextTurnMs, toMaintain));
        // One call per turn at most, however many sockets had data.
        if (readAny) {
            std::lock_guard<std::mutex> guard(m_handlerLock);
            if (m_dataHandler) m_dataHandler();
        }
    }
}

}  // namespace p2p
