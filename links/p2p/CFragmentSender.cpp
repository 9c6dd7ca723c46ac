/*
 * Builds a message's datagrams once in Begin, hands them out one at a time through Attempt, and
 * lets OnStatus name those to repeat. When a status shows nothing missing, the time taken and the
 * share resent set the chunk size and status spacing for the next message. These figures build up
 * over the object's life, while the datagrams are replaced by each Begin.
 */
#include "p2p/CFragmentSender.h"

namespace p2p {

namespace {
constexpr uint8_t kMaxAttempts = 100;
}

uint8_t CFragmentSender::Begin(uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length,
                               bool confirmed, uint64_t nowMicros) {
    FragmentHeader header;
    header.number = ++m_number;
    header.count = FragmentCount(static_cast<uint32_t>(length));
    header.channel = channel;
    header.subChannel = subChannel;
    header.confirmed = confirmed ? 1 : 0;
    header.total = static_cast<uint32_t>(length);
    m_count = header.count;
    m_done = false;
    m_startMicros = nowMicros;
    m_datagrams.assign(static_cast<size_t>(m_count) + 1,
                       std::vector<uint8_t>(kFragmentHeaderBytes + kFragmentPayloadMax));
    for (uint8_t index = 0; index <= m_count; ++index) {
        header.index = index;
        // The last round builds the status request: its index equals the count and it has no
        // payload.
        size_t size = index < m_count ? FragmentPayload(header.total, index) : 0;
        std::vector<uint8_t>& datagram = m_datagrams[index];
        datagram.resize(
            BuildFragment(datagram.data(), header, data + static_cast<size_t>(index) * kFragmentPayloadMax, size));
    }
    return m_count;
}

const uint8_t* CFragmentSender::Attempt(uint8_t index, size_t& length) {
    if (index >= m_datagrams.size()) return nullptr;
    std::vector<uint8_t>& datagram = m_datagrams[index];
    // Byte 13 of a built datagram is its attempt count, raised in place so that a resend needs no
    // rebuild.
    if (datagram[13] >= kMaxAttempts) return nullptr;
    ++datagram[13];
    if (index < m_count) ++m_sent;
    length = datagram.size();
    return datagram.data();
}

std::vector<uint8_t> CFragmentSender::OnStatus(const FragmentStatus& status, uint64_t nowMicros) {
    std::vector<uint8_t> missing;
    if (m_count == 0 || m_done || status.number != m_number || status.count != m_count) return missing;
    for (uint8_t index = 0; index < m_count; ++index) {
        if (!(status.bitmap & FragmentBit(index))) missing.push_back(index);
    }
    m_resent += missing.size();
    if (!missing.empty()) return missing;
    double elapsed = nowMicros > m_startMicros ? static_cast<double>(nowMicros - m_startMicros) : 1000.0;
    m_totalMicros += static_cast<uint64_t>(elapsed);
    m_averageMicros = m_sent ? static_cast<double>(m_totalMicros) / static_cast<double>(m_sent) : m_averageMicros;
    if (m_averageMicros <= 0) m_averageMicros = 1;
    double loss = m_sent ? static_cast<double>(m_resent) / static_cast<double>(m_sent) : 0;
    m_waitBaseMicros = ((elapsed / m_count + m_averageMicros) / 2) * (1 + loss);
    // An average of 1000 microseconds without loss gives a rate of about 1270 and chunks of 7800;
    // 2000 gives about 635 and 6500; 5000 gives about 254 and 5200.
    double rate = (1000000.0 / m_averageMicros) * 1300 / 1024 * (1 - loss);
    m_chunkMax = rate > 1024 ? 7800 : rate <= 256 ? 5200 : 6500;
    m_done = true;
    return missing;
}

uint32_t CFragmentSender::StatusSpacingMs() const {
    // Before the first measurement, 8 fragments give 8 * 100000 / 1000 = 800 ms.
    double spacing = m_count * m_waitBaseMicros / 1000;
    if (spacing < 50) return 50;
    if (spacing > 2000) return 2000;
    return static_cast<uint32_t>(spacing);
}

}  // namespace p2p
