/*
 * Carries bytes both ways between local TCP sockets and numbered streams on a peer connection.
 * From the device, OnChannelData files each block in its socket's queue and the tunnel thread
 * writes it out; toward the device, the thread reads one buffer into pending and offers it until
 * the connection has taken it all. m_portsLock guards the ports and m_localsLock the local
 * connections with their queues; where both are held, the ports' lock comes first. Ends travel as
 * flags: closed stops the reading, closeOwed asks for a notice, and the loop erases the entry when
 * nothing is left to write or tell.
 */
#include "p2p/CTunnelPorts.h"

#include "common/LogWrite.h"
#include "p2p/TunnelControl.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace p2p {

namespace {

constexpr uint32_t kReconnectMs = 30000;
constexpr size_t kReadBytes = 10400;
constexpr size_t kCloseQueueMax = 20480 / 4;  // pairs of connection number and stream id
constexpr size_t kBlockOverhead = 28;
// How long after a stream last took data the thread keeps offering what waits every millisecond.
constexpr uint32_t kHurryMs = 100;
const char kTarget[] = "127.0.0.1";  // the device's own loopback

// The length goes up to the next multiple of four above it, plus the overhead: 10 bytes cost (2 +
// 1) * 4 + 28 = 40, and so do 8. Even a 1-byte block costs 32, so many tiny blocks fill a queue
// too.
size_t BlockCost(size_t length) { return (length / 4 + 1) * 4 + kBlockOverhead; }

}  // namespace

CTunnelPorts::CTunnelPorts(CServerLink& link, CPeerConnections& peers, IClock& clock)
    : m_link(link), m_peers(peers), m_clock(clock) {}

CTunnelPorts::~CTunnelPorts() { Stop(); }

// The callbacks hold a bare this, so the peer connections must be stopped before this object is
// destroyed. CTunnelClient does so in its destructor.
PeerCallbacks CTunnelPorts::Callbacks() {
    PeerCallbacks callbacks;
    callbacks.onClosed = [this](int connection, int reason) { OnClosed(connection, reason); };
    callbacks.onChannelData = [this](int connection, uint16_t channel, uint16_t sub, const uint8_t* data,
                                     size_t length) { return OnChannelData(connection, channel, sub, data, length); };
    return callbacks;
}

bool CTunnelPorts::Start() {
    if (Started()) return true;
    ResetStopRequest();
    return StartNamedThread("p2p-tunnel", [this] { Loop(); });
}

void CTunnelPorts::Stop() {
    RequestStop();
    JoinThreads();
    // Connections are gathered under the lock and closed after it is released, so an OnClosed that
    // comes meanwhile can take the lock.
    std::vector<int> connections;
    {
        std::lock_guard<std::mutex> guard(m_portsLock);
        for (Port& port : m_ports) {
            if (port.connection > 0) connections.push_back(port.connection);
        }
        m_ports.clear();
    }
    for (int connection : connections) m_peers.Close(connection);
    std::lock_guard<std::mutex> guard(m_localsLock);
    for (auto& local : m_locals) {
        if (!local->closed) Abort(*local);  // their tunnels are gone
    }
    // Abort only set the linger option; the reset goes out when the last reference to an entry
    // goes and its socket closes.
    m_locals.clear();
    m_closeQueue.clear();
}

int CTunnelPorts::Open(const std::string& deviceId, uint16_t devicePort, uint16_t localPort) {
    std::lock_guard<std::mutex> guard(m_portsLock);
    for (const Port& port : m_ports) {
        // Port 0 asks for a random one, so it matches no tunnel here.
        if (localPort != 0 && port.localPort == localPort) return 0;
    }
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < (localPort ? 1 : 100); ++attempt) {
        // The remainder runs from 0 to 63535, which gives ports 2000 to 65535. A given port gets
        // one attempt, a random one up to 100.
        uint16_t candidate = localPort ? localPort : static_cast<uint16_t>(2000 + random() % (65535 - 2000 + 1));
        UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Only this computer may reach a tunnel port.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(candidate);
        if (!listener.valid() || bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener.get(), 5) != 0) {
            // A candidate already in use, by another tunnel of this object too, fails in bind and
            // costs one attempt.
            continue;
        }
        Port port;
        port.localPort = candidate;
        port.listener = std::move(listener);
        port.deviceId = deviceId.substr(0, 99);
        port.targetPort = devicePort;
        // The new port has no connection and no attempt yet, so Maintain connects it on its next
        // pass with the server link up, without the 30 s wait.
        m_ports.push_back(std::move(port));
        return candidate;
    }
    return -1;
}

void CTunnelPorts::Close(uint16_t localPort) {
    int connection = 0;
    {
        std::lock_guard<std::mutex> guard(m_portsLock);
        for (auto it = m_ports.begin(); it != m_ports.end(); ++it) {
            if (it->localPort != localPort) continue;
            connection = it->connection;
            // The port goes before its connection is closed, so Maintain cannot connect it again
            // in between.
            m_ports.erase(it);
            break;
        }
    }
    if (connection <= 0) return;
    m_peers.Close(connection);
    std::lock_guard<std::mutex> guard(m_localsLock);
    for (auto& local : m_locals) {
        if (local->connection == connection && !local->closed) Abort(*local);
    }
}

int CTunnelPorts::State(uint16_t localPort) {
    int connection = 0;
    int status = 0;
    {
        std::lock_guard<std::mutex> guard(m_portsLock);
        bool found = false;
        for (const Port& port : m_ports) {
            if (port.localPort != localPort) continue;
            found = true;
            connection = port.connection;
            status = port.status;
        }
        if (!found) return -1;
    }
    if (connection > 0) return m_peers.Info(connection, nullptr) >= 1 ? 1 : 0;
    // The reason of the last loss shows until Maintain tries again and sets the status to 0: a
    // lost port reads -3, then 0 while it reconnects.
    switch (status) {
    case kClosedRefusedByServer:
        return -4;
    case kClosedLinkLost:
    case kClosedByPeer:
        return -3;
    case kClosedNoProbeAnswer:
    case kClosedNoServerAnswer:
    case kClosedNoPeerId:
        return -2;
    case kClosedPeerRefused:
        return -5;
    default:
        return 0;
    }
}

void CTunnelPorts::OnClosed(int connection, int reason) {
    {
        // Streams the device ended already still write out what it sent; the rest were cut.
        std::lock_guard<std::mutex> guard(m_localsLock);
        for (auto& local : m_locals) {
            if (local->connection == connection && !local->closed) Abort(*local);
        }
    }
    // Taken only after m_localsLock is free again. Accept runs with the ports' lock held and then
    // takes the other, so nesting them the opposite way here could deadlock.
    std::lock_guard<std::mutex> guard(m_portsLock);
    for (Port& port : m_ports) {
        if (port.connection != connection) continue;
        port.connection = 0;
        port.status = reason;
    }
}

int CTunnelPorts::OnChannelData(int connection, uint16_t channel, uint16_t, const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> guard(m_localsLock);
    if (channel == kTunnelControlChannel) {
        uint16_t streamId = 0;
        if (!ParseTunnelStreamId(data, length, streamId)) return 0;
        for (auto& local : m_locals) {
            // Only the flag is set: blocks already queued stay for Forward to write, and no close
            // notice becomes owed, since the device ended the stream itself.
            if (local->connection == connection && local->streamId == streamId) local->closed = true;
        }
        return 0;
    }
    for (auto& local : m_locals) {
        if (local->connection != connection || local->streamId != channel) continue;
        // The client has gone or was cut, so the data has no reader. Leaving the loop leads to the
        // close notice below, which tells the device to stop.
        if (local->closed && (!local->socket.valid() || local->aborted)) break;
        // A full queue holds the device back: the same data is offered again.
        if (local->queueCost + BlockCost(length) + kBlockOverhead > kTunnelQueueBytes) {
            // Forward looks at this flag to know that it must ask for the data again once the
            // queue has drained.
            local->refused = true;
            return -1;
        }
        local->queue.emplace_back(data, data + length);
        local->queueCost += BlockCost(length);
        return 0;
    }
    // Each block for an unknown stream queues a notice, repeats included, until 5120 wait. Beyond
    // that the notice is dropped, and the block still counts as taken.
    if (m_closeQueue.size() < kCloseQueueMax) m_closeQueue.emplace_back(connection, channel);
    return 0;
}

void CTunnelPorts::Abort(Local& local) {
    local.closed = true;
    local.aborted = true;
    local.queue.clear();
    local.queueCost = 0;
    local.headOffset = 0;
    // The socket is not closed here, because Abort also runs on other threads while the tunnel
    // thread may be polling it. Loop erases the entry later. What is owed to the device is left
    // alone too, as it belongs to the tunnel thread; Flush drops it on seeing closed.
    if (!local.socket.valid()) return;
    // Closed with a zero linger the socket sends a reset instead of an end of stream.
    linger reset{1, 0};
    setsockopt(local.socket.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
}

// The caller holds m_localsLock, which guards the counter. One sequence serves all connections,
// and after 65534 comes 1 again.
uint16_t CTunnelPorts::NextStreamId() {
    // 1 to 65534: 0xFFFF is the control channel.
    m_lastStreamId = m_lastStreamId >= 65534 ? 1 : static_cast<uint16_t>(m_lastStreamId + 1);
    return m_lastStreamId;
}

void CTunnelPorts::Maintain() {
    std::deque<std::pair<int, uint16_t>> closes;
    {
        std::lock_guard<std::mutex> guard(m_localsLock);
        // Swapped out so that the offers below run without the lock and OnChannelData can go on
        // queuing.
        closes.swap(m_closeQueue);
    }
    std::deque<std::pair<int, uint16_t>> untaken;
    for (const auto& close : closes) {
        uint8_t notice[kTunnelControlBytes];
        size_t length = BuildTunnelClose(notice, close.second);
        // A connection that takes nothing now gets its notice on a later pass.
        if (m_peers.Offer(close.first, kTunnelControlChannel, kTunnelClose, notice, length) == 0) {
            untaken.push_back(close);
        }
    }
    if (!untaken.empty()) {
        std::lock_guard<std::mutex> guard(m_localsLock);
        // The untaken notices are older and stay in front; those queued meanwhile follow as far as
        // the limit allows.
        for (auto& close : m_closeQueue) {
            if (untaken.size() >= kCloseQueueMax) break;
            untaken.push_back(close);
        }
        m_closeQueue.swap(untaken);
    }
    // Without registration no port is connected, but the close notices above have gone out on the
    // connections that still stand.
    if (m_link.Status() != 1) return;
    uint32_t now = m_clock.TickMs();
    std::lock_guard<std::mutex> guard(m_portsLock);
    for (Port& port : m_ports) {
        // The 30 s count from the last attempt, not from the loss. A connection that fails 5 s
        // after its attempt waits 25 s more, and one lost after an hour is tried again on the next
        // pass.
        if (port.connection > 0 || (port.attempted && TickDiff(now, port.lastAttemptMs) < kReconnectMs)) continue;
        port.status = 0;
        // The ports' lock is held across the call, so an OnClosed on another thread waits until
        // the new number is stored and then finds the port.
        port.connection = m_peers.Connect(port.deviceId, nullptr, false);
        port.attempted = true;
        port.lastAttemptMs = now;
    }
}

// The caller holds m_portsLock. One client is taken per call; others stay in the listener's
// backlog for later passes.
std::shared_ptr<CTunnelPorts::Local> CTunnelPorts::Accept(Port& port) {
    UniqueFd accepted(accept4(port.listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!accepted.valid()) return nullptr;
    // The receive buffer keeps the system's own size: a fixed small one (7800
    // bytes) holds the TCP window so low that a local client's upload stalls on
    // window probes, at some 60 KiB/s.
    auto local = std::make_shared<Local>();
    local->socket = std::move(accepted);
    local->connection = port.connection;
    local->targetPort = port.targetPort;
    // The open notice goes out with the connection's other traffic, outside the ports' lock.
    local->openOwed = port.targetPort != 0;
    std::lock_guard<std::mutex> guard(m_localsLock);
    // Numbered and listed before the open notice leaves, so the device's first answer finds the
    // stream instead of drawing a close notice.
    local->streamId = NextStreamId();
    m_locals.push_back(local);
    return local;
}

bool CTunnelPorts::Flush(Local& local) {
    {
        std::lock_guard<std::mutex> guard(m_localsLock);
        if (local.closed) {
            // The stream is over: only a close notice owed by this side still goes.
            local.openOwed = false;
            // When the client ended the stream, pending is empty already: Forward reads that end
            // only after the connection took all earlier bytes.
            local.pending.clear();
            local.pendingOffset = 0;
        }
    }
    bool progress = false;
    // Starts at 1 so that a step with nothing owed lets the next one run. A 0 from Offer holds
    // back the later steps, which keeps the order open, data, close; a negative value ends them
    // all.
    int taken = 1;
    uint8_t notice[kTunnelControlBytes];
    if (local.openOwed) {
        size_t length = BuildTunnelOpen(notice, local.streamId, kTarget, local.targetPort);
        taken = m_peers.Offer(local.connection, kTunnelControlChannel, kTunnelOpen, notice, length, true);
        local.openOwed = taken == 0;
        progress = taken > 0;
    }
    if (taken > 0 && !local.pending.empty()) {
        taken = m_peers.Offer(local.connection, local.streamId, 0, local.pending.data() + local.pendingOffset,
                              local.pending.size() - local.pendingOffset, true);
        if (taken > 0) {
            progress = true;
            // The connection may take a part: of 10400 bytes with 4000 taken, the next offer
            // starts at offset 4000 with 6400 left.
            local.pendingOffset += static_cast<size_t>(taken);
        }
        if (local.pendingOffset == local.pending.size()) {
            local.pending.clear();
            local.pendingOffset = 0;
        }
    }
    if (taken > 0 && local.pending.empty() && local.closeOwed) {
        size_t length = BuildTunnelClose(notice, local.streamId);
        taken = m_peers.Offer(local.connection, kTunnelControlChannel, kTunnelClose, notice, length, true);
        local.closeOwed = taken == 0;
        progress = progress || taken > 0;
    }
    if (taken < 0) {
        // The connection is gone or broken: nothing more goes to the device.
        local.openOwed = false;
        local.pending.clear();
        local.pendingOffset = 0;
        local.closeOwed = false;
        // The owed fields above need no lock, but closed and the queue are shared with the
        // callbacks.
        std::lock_guard<std::mutex> guard(m_localsLock);
        if (!local.closed) Abort(local);
    }
    return progress;
}

// Does one write or one read per pass, and the write goes first. Only the tunnel thread calls it.
void CTunnelPorts::Forward(Local& local, short revents, bool readWanted, std::vector<uint8_t>& buffer) {
    if (revents & POLLOUT) {
        std::unique_lock<std::mutex> guard(m_localsLock);
        // An Abort since the poll may have emptied the queue.
        if (local.queue.empty()) return;
        const std::vector<uint8_t>& head = local.queue.front();
        // The socket does not block, so sending under the lock is brief. MSG_NOSIGNAL turns a
        // vanished client into an error return instead of a SIGPIPE that could end the process.
        ssize_t written =
            send(local.socket.get(), head.data() + local.headOffset, head.size() - local.headOffset, MSG_NOSIGNAL);
        if (written > 0) {
            local.headOffset += static_cast<size_t>(written);
            if (local.headOffset == head.size()) {
                // The cost is given back only when the whole block is written, and before
                // pop_front, since head refers into the queue.
                local.queueCost -= BlockCost(head.size());
                local.queue.pop_front();
                local.headOffset = 0;
                // Half the queue free: what the device sent meanwhile comes now.
                if (local.refused && local.queueCost <= kTunnelQueueBytes / 2) {
                    local.refused = false;
                    m_peers.RoomForData();
                }
            }
            return;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // Any other failure means the client can take no more, so the rest of the queue is
        // dropped.
        local.queue.clear();
        local.queueCost = 0;
        // Worked out before closed is set: a notice is owed only if the device had not ended the
        // stream itself.
        local.closeOwed = !local.closed;
        local.closed = true;
        return;
    }
    // poll reports POLLHUP and POLLERR even when not asked for. Without readWanted they would lead
    // to a read while pending still holds bytes, and the assign below would overwrite them.
    if (!readWanted || !(revents & (POLLIN | POLLHUP | POLLERR))) return;
    ssize_t read = recv(local.socket.get(), buffer.data(), buffer.size(), 0);
    if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Zero is the client's end of stream and a negative value a broken socket; both end the stream
    // the same way.
    if (read <= 0) {
        std::lock_guard<std::mutex> guard(m_localsLock);
        if (!local.closed) local.closeOwed = true;
        local.closed = true;
        // With the socket gone, Loop no longer waits for the queue, and the entry goes as soon as
        // the close notice is taken.
        local.socket.reset();
        return;
    }
    local.pending.assign(buffer.begin(), buffer.begin() + read);
    local.pendingOffset = 0;
}

void CTunnelPorts::Loop() {
    std::vector<uint8_t> buffer(kReadBytes);
    uint32_t lastProgressMs = m_clock.TickMs();
    bool owing = false;
    while (!WaitForStop(0)) {
        Maintain();
        std::vector<pollfd> fds;
        std::vector<uint16_t> listenerPorts;
        {
            std::lock_guard<std::mutex> guard(m_portsLock);
            for (Port& port : m_ports) {
                // A listener is polled only while its connection is up; until then clients wait in
                // the backlog.
                if (port.connection <= 0 || m_peers.Info(port.connection, nullptr) < 1 || fds.size() >= 64) continue;
                fds.push_back({port.listener.get(), POLLIN, 0});
                // Kept by number and not by pointer, because the lock is free during the poll and
                // Close may erase the port.
                listenerPorts.push_back(port.localPort);
            }
        }
        std::vector<std::shared_ptr<Local>> locals;
        {
            std::lock_guard<std::mutex> guard(m_localsLock);
            for (auto it = m_locals.begin(); it != m_locals.end();) {
                Local& local = **it;
                // A closed connection stays until what the device sent is written
                // and the device was told of the end.
                if (local.closed && (!local.socket.valid() || local.queue.empty()) && !local.closeOwed) {
                    it = m_locals.erase(it);
                    continue;
                }
                if (locals.size() < 64) {
                    // While the device has not taken what was read, nothing more is read.
                    bool read = !local.closed && !local.Owes();
                    short events = static_cast<short>((read ? POLLIN : 0) | (local.queue.empty() ? 0 : POLLOUT));
                    fds.push_back({local.socket.get(), events, 0});
                    // Pushed together with its pollfd, so both lists keep the same order for the
                    // lookup after the poll.
                    locals.push_back(*it);
                }
                ++it;
            }
        }
        // Data that waits for a stream's room is offered again soon while
        // streams take it, and at the pace of the pass once they stall.
        bool hurry = owing && TickDiff(m_clock.TickMs(), lastProgressMs) < kHurryMs;
        // With data owed, progress 40 ms ago gives a 1 ms wait and 150 ms ago gives 20. A block
        // queued during the wait is written on a later pass, as the events are fixed on entry.
        if (poll(fds.data(), fds.size(), hurry ? 1 : 20) < 0) {
            // The pause keeps a failing poll from spinning the thread.
            WaitForStop(10);
            continue;
        }
        owing = false;
        for (size_t i = 0; i < listenerPorts.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            std::shared_ptr<Local> accepted;
            {
                std::lock_guard<std::mutex> guard(m_portsLock);
                for (Port& port : m_ports) {
                    // The connection is tested again, as it may have been lost during the poll.
                    if (port.localPort == listenerPorts[i] && port.connection > 0) accepted = Accept(port);
                }
            }
            // The open notice goes at once: the client's first bytes follow it.
            if (accepted && Flush(*accepted)) lastProgressMs = m_clock.TickMs();
            owing = owing || (accepted && accepted->Owes());
        }
        for (size_t i = 0; i < locals.size(); ++i) {
            Local& local = *locals[i];
            // The listeners come first in fds: with 2 of them, the third local connection is at
            // index 4.
            const pollfd& polled = fds[listenerPorts.size() + i];
            bool progress = Flush(local);
            Forward(local, polled.revents, (polled.events & POLLIN) != 0, buffer);
            // The second flush sends what Forward just read without waiting a pass. It stands left
            // of the || so that it runs even when the first one made progress.
            progress = Flush(local) || progress;
            if (progress) lastProgressMs = m_clock.TickMs();
            // One stream with something owed is enough to shorten the next wait for the whole
            // loop.
            owing = owing || local.Owes();
        }
    }
}

}  // namespace p2p
