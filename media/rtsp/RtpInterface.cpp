/*
 * Brings packets from three transports to one reader. UDP datagrams stay in the socket until
 * HandleRead fetches them; frames from either kind of TCP connection pass through DeliverTcpPacket
 * into a bounded queue that HandleRead empties one packet at a time. Both ways feed the reception
 * statistics, from which a timed task builds the receiver reports. Scheduler callbacks capture
 * `this`, so handlers are removed before the transport changes and in the destructor.
 */
#include "rtsp/RtpInterface.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "rtsp/NetUtil.h"
#include "rtsp/RtspStreamParser.h"

namespace rtsp {

namespace {
// One "$" frame at most: 4 header bytes and 65535 payload bytes.
constexpr size_t kStreamBufferSize = 4 + 65535;

// Each receiver names itself with a random SSRC (RFC 3550, section 8.1).
uint32_t RandomSsrc() {
    // The generator is shared by every interface, and std::mt19937 does not synchronise its own
    // state, so each draw takes the lock.
    static std::mutex lock;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<uint32_t>(generator());
}

}  // namespace

RtpInterface::RtpInterface(UsageEnvironment& env, UdpSocket* udpSocket)
    : m_env(env), m_udp(udpSocket), m_ownSsrc(RandomSsrc()) {}

// The flag is cleared for a ReadStreamSocket that may still be running when a packet handler
// destroys this object. The report task, the socket handlers and the channel entry are then
// removed, since each refers to this object.
RtpInterface::~RtpInterface() {
    *m_alive = false;
    StopReceiverReports();
    UnregisterHandler();
    if (auto channels = m_channels.lock()) channels->Unregister(m_channelId, this);
}

void RtpInterface::StartNetworkReading(std::function<void()> readHandler) {
    m_readHandler = std::move(readHandler);
    RegisterHandler();
    // Packets may have queued up before the reader started, and no new event would announce them.
    // The handler thus can run before this call returns.
    if (!m_queue.empty() && m_readHandler) m_readHandler();
}

void RtpInterface::StopNetworkReading() {
    UnregisterHandler();
    m_readHandler = nullptr;
}

void RtpInterface::RegisterHandler() {
    TaskScheduler& scheduler = m_env.Scheduler();
    if (m_streamSocket.valid()) {
        // The stream socket is read even before the reader starts, so the server's sending never stalls.
        scheduler.SetBackgroundHandling(m_streamSocket.get(), SOCKET_READABLE | SOCKET_EXCEPTION,
                                        [this](int) { ReadStreamSocket(); });
    } else if (!m_interleaved && m_udp && m_udp->Valid() && m_readHandler) {
        scheduler.SetBackgroundHandling(m_udp->Fd(), SOCKET_READABLE, [this](int) {
            if (m_readHandler) {
                // Calls a copy, because the handler may stop reading or destroy this object, and
                // either would destroy the stored function while it runs.
                std::function<void()> handler = m_readHandler;
                handler();
            }
        });
    }
}

void RtpInterface::UnregisterHandler() {
    TaskScheduler& scheduler = m_env.Scheduler();
    if (m_udp && m_udp->Valid()) scheduler.DisableBackgroundHandling(m_udp->Fd());
    if (m_streamSocket.valid()) scheduler.DisableBackgroundHandling(m_streamSocket.get());
}

bool RtpInterface::HandleRead(uint8_t* buffer, unsigned bufferMaxSize, unsigned& bytesRead, sockaddr_in& fromAddress,
                              bool& packetReadWasIncomplete) {
    bytesRead = 0;
    packetReadWasIncomplete = false;
    if (UsesTcp()) {
        if (m_queue.empty()) return true;
        const std::vector<uint8_t>& packet = m_queue.front();
        size_t count = std::min<size_t>(packet.size(), bufferMaxSize);
        if (count > 0) std::memcpy(buffer, packet.data(), count);
        bytesRead = static_cast<unsigned>(count);
        m_stats.OnRtpPacket(buffer, count, m_env.Scheduler().NowMs(), m_timestampFrequency);
        fromAddress = sockaddr_in{};
        // The full packet size is subtracted, even if the reader's buffer took less of it. This
        // has to precede pop_front, which destroys the packet that the reference names.
        m_queuedBytes -= packet.size();
        m_queue.pop_front();
        return true;
    }
    if (!m_udp || !m_udp->Valid()) return false;
    socklen_t length = sizeof fromAddress;
    // With MSG_TRUNC, Linux answers the full datagram length: 1500 bytes read into a 1400-byte
    // buffer give 1500, which the minimum below brings back to 1400.
    ssize_t got =
        recvfrom(m_udp->Fd(), buffer, bufferMaxSize, MSG_TRUNC, reinterpret_cast<sockaddr*>(&fromAddress), &length);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        // A refused earlier send (ICMP) shows up here; it is not a reason to stop reading.
        if (errno == ECONNREFUSED) return true;
        return false;
    }
    bytesRead = static_cast<unsigned>(std::min<size_t>(static_cast<size_t>(got), bufferMaxSize));
    m_stats.OnRtpPacket(buffer, bytesRead, m_env.Scheduler().NowMs(), m_timestampFrequency);
    return true;
}

void RtpInterface::SetStreamSocket(UniqueFd socket, uint8_t channelId) {
    // Must come first, while m_streamSocket still holds the old descriptor that the scheduler
    // knows.
    UnregisterHandler();
    m_streamSocket = std::move(socket);
    m_channelId = channelId;
    m_streamBuffer.assign(kStreamBufferSize, 0);
    m_streamBytes = 0;
    if (m_streamSocket.valid()) MakeNonBlocking(m_streamSocket.get());
    RegisterHandler();
}

void RtpInterface::SetInterleavedChannel(const std::shared_ptr<InterleavedChannels>& channels, uint8_t channelId) {
    UnregisterHandler();
    // The old entry is filed under the old channel number, so it is removed before m_channelId
    // changes.
    if (auto old = m_channels.lock()) old->Unregister(m_channelId, this);
    m_interleaved = true;
    m_channelId = channelId;
    m_channels = channels;
    channels->Register(channelId, this);
}

void RtpInterface::DeliverTcpPacket(const uint8_t* data, size_t size) {
    // An empty "$" frame carries no packet; queued, it would read as "nothing waiting".
    if (size == 0) return;
    // When the queue is full the arriving packet is dropped and those waiting keep their order.
    // Statistics are taken in HandleRead, so the reports see the gap as loss once later packets
    // are read.
    if (m_queue.size() >= kMaxQueuedPackets || m_queuedBytes + size > kMaxQueuedBytes) {
        ++m_droppedPackets;
        return;
    }
    m_queue.emplace_back(data, data + size);
    m_queuedBytes += size;
    if (m_readHandler) {
        std::function<void()> handler = m_readHandler;
        handler();
    }
}

void RtpInterface::StartReceiverReports(RtcpSender send) {
    StopReceiverReports();
    m_rtcpSender = std::move(send);
    m_reportTask = m_env.Scheduler().ScheduleDelayedTask(kReceiverReportIntervalUs, [this] { SendReceiverReport(); });
}

void RtpInterface::StopReceiverReports() {
    m_env.Scheduler().UnscheduleDelayedTask(m_reportTask);
    m_rtcpSender = nullptr;
}

void RtpInterface::SendReceiverReport() {
    // A delayed task runs once, so it books its successor here; m_reportTask then holds the token
    // that StopReceiverReports needs.
    m_reportTask = m_env.Scheduler().ScheduleDelayedTask(kReceiverReportIntervalUs, [this] { SendReceiverReport(); });
    static const std::string cname = DefaultRtcpCname();
    std::vector<uint8_t> report = m_stats.BuildReport(m_ownSsrc, cname);
    // A report that cannot leave now is simply skipped: the next one carries the figures.
    if (m_rtcpSender) m_rtcpSender(report.data(), report.size());
}

void RtpInterface::CloseStream(const std::string& reason) {
    m_env.SetResultMsg(reason);
    m_env.Scheduler().DisableBackgroundHandling(m_streamSocket.get());
    m_streamSocket.reset();
}

void RtpInterface::ReadStreamSocket() {
    // Fetched before reading, as getpeername can fail once the connection has broken and the
    // closing messages need the address.
    std::string peer = PeerAddressOf(m_streamSocket.get());
    // At most 16 reads per call, so a fast server cannot keep the event loop from its other work.
    for (int round = 0; round < 16; ++round) {
        // The buffer fits the largest frame, so an unfinished one leaves room for at least a byte.
        // With no room, recv would answer 0 and look like a closed connection.
        size_t room = m_streamBuffer.size() - m_streamBytes;
        ssize_t got = recv(m_streamSocket.get(), m_streamBuffer.data() + m_streamBytes, room, 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            CloseStream("RTP connection from " + peer + " failed: " + std::strerror(errno));
            return;
        }
        if (got == 0) {
            CloseStream("RTP connection closed by " + peer);
            return;
        }
        m_streamBytes += static_cast<size_t>(got);
        size_t used = 0;
        while (used < m_streamBytes) {
            // After a wrong byte the frame boundaries are lost, and nothing in the stream marks
            // where the next one begins.
            if (m_streamBuffer[used] != '$') {
                CloseStream("RTP connection from " + peer + ": unexpected byte at a frame start");
                return;
            }
            RtspParseResult item = ParseRtspStream(m_streamBuffer.data() + used, m_streamBytes - used);
            if (item.status != RtspParseStatus::Frame) break;
            if (item.frameChannel == m_channelId) {
                // Delivery may destroy this object or close the stream. The local copy keeps the
                // flag readable, and it is tested first because the members may be gone.
                auto alive = m_alive;
                DeliverTcpPacket(item.frameData, item.frameSize);
                if (!*alive || !m_streamSocket.valid()) return;
            }
            used += item.consumed;
        }
        // Moves an unfinished frame to the front: with 3000 bytes held and two frames of 1404
        // used, 192 remain. The ranges may overlap, hence memmove.
        std::memmove(m_streamBuffer.data(), m_streamBuffer.data() + used, m_streamBytes - used);
        m_streamBytes -= used;
        // A short read means the socket was drained, which saves a recv that would most likely
        // find nothing.
        if (static_cast<size_t>(got) < room) return;
    }
}

}  // namespace rtsp
