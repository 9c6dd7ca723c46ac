#pragma once
// What a receiver tells the sender of an RTP stream (RFC 3550): reception statistics of
// the packets seen (section 6.4.1 and appendix A) and the compound RTCP packet that
// carries them, a receiver report followed by an SDES item with our CNAME (section 6.1).
// A server reclaims a session that sends neither commands nor reports.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rtsp {

class RtpReceptionStats {
public:
    // One received RTP packet (its header is read; anything shorter than one is ignored),
    // arriving at `arrivalMs` on the receiver's clock; `clockRate` is the RTP timestamp rate.
    void OnRtpPacket(const uint8_t* data, size_t size, uint64_t arrivalMs, unsigned clockRate);

    uint32_t ExtendedHighestSequence() const { return m_cycles + m_maxSeq; }
    uint32_t Received() const { return m_received; }
    // Packets expected but not received since the first; never negative.
    uint32_t CumulativeLost() const;
    uint32_t Jitter() const { return static_cast<uint32_t>(m_jitter / 16); }

    // The compound packet: a receiver report from `ourSsrc` (with a report block once a
    // sender has been heard) and the CNAME. Updates the figures of the next interval.
    std::vector<uint8_t> BuildReport(uint32_t ourSsrc, const std::string& cname);

private:
    void Restart(uint16_t sequence);

    bool m_hasSender = false;
    uint32_t m_senderSsrc = 0;
    uint16_t m_maxSeq = 0;
    uint32_t m_cycles = 0;  // sequence number wraps, times 65536
    uint32_t m_baseSeq = 0;
    uint32_t m_badSeq = 0x10000;  // a far jump is taken as a restart only when it repeats
    uint32_t m_received = 0;
    uint32_t m_expectedPrior = 0;
    uint32_t m_receivedPrior = 0;
    bool m_hasTransit = false;
    int64_t m_transit = 0;
    uint64_t m_jitter = 0;  // times 16, as in appendix A.8
};

// A CNAME for our reports: "zevo@" and the host name.
std::string DefaultRtcpCname();

}  // namespace rtsp
