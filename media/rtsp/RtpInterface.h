#pragma once
// Where the RTP packets of one subsession come from: its UDP socket, "$" frames of its
// channel on the RTSP connection (interleaved), or "$" frames on a TCP connection of its
// own (the back-connect connection that the server opens to us).
#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "rtsp/InterleavedChannels.h"
#include "rtsp/RtcpReceiverReport.h"
#include "rtsp/UdpSocket.h"
#include "rtsp/UsageEnvironment.h"

namespace rtsp {

class RtpInterface {
public:
    // Packets (and their bytes) waiting for the reader over TCP; more are dropped (and counted).
    static constexpr size_t kMaxQueuedPackets = 256;
    static constexpr size_t kMaxQueuedBytes = 2 * 1024 * 1024;
    // How often a receiver report goes to the sender (RFC 3550 asks for at least every 5 s
    // in a session of two; servers count reports as signs of life).
    static constexpr int64_t kReceiverReportIntervalUs = 5000000;
    // Sends one compound RTCP packet towards the server; false when it could not leave.
    using RtcpSender = std::function<bool(const uint8_t* data, size_t size)>;

    // `udpSocket` (may be null) belongs to the caller and outlives the interface.
    RtpInterface(UsageEnvironment& env, UdpSocket* udpSocket);
    ~RtpInterface();
    RtpInterface(const RtpInterface&) = delete;
    RtpInterface& operator=(const RtpInterface&) = delete;

    // Calls `readHandler` whenever packets are waiting; it reads them with HandleRead.
    void StartNetworkReading(std::function<void()> readHandler);
    void StopNetworkReading();
    bool IsReading() const { return static_cast<bool>(m_readHandler); }

    // Reads the next packet into `buffer`. Answers false on a read error; bytesRead is 0 when
    // nothing is waiting. A packet larger than the buffer is cut to it (the rest is lost).
    // `packetReadWasIncomplete` is always false: TCP packets are handed over whole.
    bool HandleRead(uint8_t* buffer, unsigned bufferMaxSize, unsigned& bytesRead, sockaddr_in& fromAddress,
                    bool& packetReadWasIncomplete);

    // Reads "$" frames of `channelId` from a TCP connection of our own (taken over).
    void SetStreamSocket(UniqueFd socket, uint8_t channelId);
    // Receives the "$" frames of `channelId` that the RTSP client reads from its connection.
    void SetInterleavedChannel(const std::shared_ptr<InterleavedChannels>& channels, uint8_t channelId);
    // Called by the RTSP client for each frame of our channel.
    void DeliverTcpPacket(const uint8_t* data, size_t size);

    // The RTP timestamp rate, for the jitter of the receiver reports.
    void SetTimestampFrequency(unsigned hz) { m_timestampFrequency = hz; }
    // Sends a receiver report every kReceiverReportIntervalUs through `send` until stopped.
    void StartReceiverReports(RtcpSender send);
    void StopReceiverReports();
    uint32_t OwnSsrc() const { return m_ownSsrc; }

    bool UsesTcp() const { return m_streamSocket.valid() || m_interleaved; }
    UdpSocket* Udp() const { return m_udp; }
    int StreamSocket() const { return m_streamSocket.get(); }
    uint64_t DroppedPackets() const { return m_droppedPackets; }

private:
    void RegisterHandler();
    void UnregisterHandler();
    void ReadStreamSocket();
    void CloseStream(const std::string& reason);
    void SendReceiverReport();

    UsageEnvironment& m_env;
    UdpSocket* m_udp;
    std::function<void()> m_readHandler;

    UniqueFd m_streamSocket;
    uint8_t m_channelId = 0;
    std::vector<uint8_t> m_streamBuffer;  // bytes of the stream socket not yet framed
    size_t m_streamBytes = 0;

    bool m_interleaved = false;
    std::weak_ptr<InterleavedChannels> m_channels;

    std::deque<std::vector<uint8_t>> m_queue;  // TCP packets waiting for HandleRead
    size_t m_queuedBytes = 0;
    uint64_t m_droppedPackets = 0;

    unsigned m_timestampFrequency = 90000;
    RtpReceptionStats m_stats;
    uint32_t m_ownSsrc;
    RtcpSender m_rtcpSender;
    TaskToken m_reportTask = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace rtsp
