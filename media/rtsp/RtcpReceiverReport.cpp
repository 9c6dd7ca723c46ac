/*
 * Turns the headers of received RTP packets into loss and jitter figures and packs them into RTCP
 * bytes. OnRtpPacket follows one sender at a time and starts over when the SSRC changes.
 * BuildReport reads the figures and also stores the expected and received totals as the base of
 * the next loss fraction, so each call closes an interval. Nothing is locked, so calls on one
 * object must not overlap.
 */
#include "rtsp/RtcpReceiverReport.h"

#include <unistd.h>

namespace rtsp {

namespace {

constexpr uint32_t kSequenceModulus = 1u << 16;
constexpr uint16_t kMaxDropout = 3000;
constexpr uint16_t kMaxMisorder = 100;
constexpr uint8_t kReceiverReport = 201;
constexpr uint8_t kSourceDescription = 202;
constexpr uint8_t kCnameItem = 1;

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The common header of one RTCP packet; its length word is set once the packet is whole.
size_t BeginPacket(std::vector<uint8_t>& out, uint8_t count, uint8_t type) {
    size_t start = out.size();
    out.push_back(static_cast<uint8_t>(0x80 | count));
    out.push_back(type);
    out.push_back(0);
    out.push_back(0);
    return start;
}

void EndPacket(std::vector<uint8_t>& out, size_t start) {
    // The length field counts 32-bit words minus one: a report with one block has 32 bytes, so 32
    // / 4 - 1 = 7. The packet must already fill whole words.
    size_t words = (out.size() - start) / 4 - 1;
    out[start + 2] = static_cast<uint8_t>(words >> 8);
    out[start + 3] = static_cast<uint8_t>(words);
}

}  // namespace

void RtpReceptionStats::Restart(uint16_t sequence) {
    m_baseSeq = sequence;
    m_maxSeq = sequence;
    // 65537 equals no 16-bit sequence number, so the first far jump after a restart cannot pass
    // for a repeated one.
    m_badSeq = kSequenceModulus + 1;
    m_cycles = 0;
    m_received = 0;
    m_receivedPrior = 0;
    m_expectedPrior = 0;
}

void RtpReceptionStats::OnRtpPacket(const uint8_t* data, size_t size, uint64_t arrivalMs, unsigned clockRate) {
    if (size < 12 || (data[0] >> 6) != 2) return;
    uint8_t type = data[1] & 0x7F;
    // The second byte of such a packet is 200 to 204, which reads as 72 to 76 without its top bit.
    if (type >= 72 && type <= 76) return;  // RTCP on the RTP port (RFC 5761)
    uint16_t sequence = static_cast<uint16_t>(data[2] << 8 | data[3]);
    uint32_t timestamp = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7];
    uint32_t ssrc = uint32_t(data[8]) << 24 | uint32_t(data[9]) << 16 | uint32_t(data[10]) << 8 | data[11];
    if (!m_hasSender || ssrc != m_senderSsrc) {
        // A new sender: its figures start afresh.
        m_hasSender = true;
        m_senderSsrc = ssrc;
        m_hasTransit = false;
        m_jitter = 0;
        Restart(sequence);
    } else {
        // Sequence numbers as in RFC 3550, appendix A.1.
        uint16_t delta = static_cast<uint16_t>(sequence - m_maxSeq);
        // The 16-bit difference survives a wrap: after 65535, sequence 2 gives delta 3, and as 2
        // is below 65535 a cycle is added.
        if (delta < kMaxDropout) {
            if (sequence < m_maxSeq) m_cycles += kSequenceModulus;
            m_maxSeq = sequence;
        } else if (delta <= kSequenceModulus - kMaxMisorder) {
            // A delta of 3000 to 65436 is a far jump. Going from 100 to 20000 leaves the packet
            // uncounted and stores 20001; if 20001 then turns up, the figures restart from it.
            if (sequence != m_badSeq) {
                m_badSeq = (sequence + 1u) & (kSequenceModulus - 1);
                return;
            }
            Restart(sequence);  // two packets in sequence after a jump: the sender restarted
        }
    }
    // Late packets up to 99 behind and duplicates are counted here too without raising the
    // maximum, so the count can exceed what was expected.
    ++m_received;

    // Interarrival jitter in timestamp units (appendix A.8).
    uint32_t arrival = static_cast<uint32_t>(arrivalMs * clockRate / 1000);
    uint32_t transit = arrival - timestamp;
    if (m_hasTransit) {
        int32_t difference = static_cast<int32_t>(transit - static_cast<uint32_t>(m_transit));
        uint64_t magnitude = difference < 0 ? uint64_t(-int64_t(difference)) : uint64_t(difference);
        // The sum keeps 16 times the average; the 8 rounds the shift. Starting from 0, a
        // difference of 160 stores 160, which Jitter() reports as 10.
        m_jitter = m_jitter + magnitude - ((m_jitter + 8) >> 4);
    }
    m_transit = transit;
    m_hasTransit = true;
}

uint32_t RtpReceptionStats::CumulativeLost() const {
    if (!m_hasSender) return 0;
    int64_t expected = int64_t(ExtendedHighestSequence()) - m_baseSeq + 1;
    int64_t lost = expected - m_received;
    return lost < 0 ? 0 : static_cast<uint32_t>(lost);
}

std::vector<uint8_t> RtpReceptionStats::BuildReport(uint32_t ourSsrc, const std::string& cname) {
    std::vector<uint8_t> out;
    size_t report = BeginPacket(out, m_hasSender ? 1 : 0, kReceiverReport);
    Put32(out, ourSsrc);
    if (m_hasSender) {
        uint32_t expected = ExtendedHighestSequence() - m_baseSeq + 1;
        uint32_t expectedInterval = expected - m_expectedPrior;
        uint32_t receivedInterval = m_received - m_receivedPrior;
        m_expectedPrior = expected;
        m_receivedPrior = m_received;
        int64_t lostInterval = int64_t(expectedInterval) - int64_t(receivedInterval);
        // The fraction is in 256ths: 100 expected and 95 received give (5 << 8) / 100 = 12. Total
        // loss gives 256, one more than the 8-bit field can hold, hence the cap.
        uint32_t fraction = (expectedInterval == 0 || lostInterval <= 0)
                                ? 0
                                : static_cast<uint32_t>((lostInterval << 8) / expectedInterval);
        if (fraction > 255) fraction = 255;
        uint32_t lost = CumulativeLost();
        if (lost > 0x7FFFFF) lost = 0x7FFFFF;
        Put32(out, m_senderSsrc);
        Put32(out, fraction << 24 | lost);
        Put32(out, ExtendedHighestSequence());
        Put32(out, Jitter());
        Put32(out, 0);  // no sender report taken into account: LSR and DLSR are 0
        Put32(out, 0);
    }
    EndPacket(out, report);

    size_t description = BeginPacket(out, 1, kSourceDescription);
    Put32(out, ourSsrc);
    std::string name = cname.substr(0, 255);
    out.push_back(kCnameItem);
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    // The item list ends with a zero octet, padded to a 32-bit boundary.
    do {
        // At least one zero is needed even when the data is already aligned: a 14-character name
        // ends at byte 24 of this packet, so four zeros follow.
        out.push_back(0);
    } while (out.size() % 4 != 0);
    EndPacket(out, description);
    return out;
}

std::string DefaultRtcpCname() {
    // A name that is cut may come back without an ending zero; the last byte, kept out of the
    // call, supplies it.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0) return "zevo@localhost";
    return std::string("zevo@") + host;
}

}  // namespace rtsp
