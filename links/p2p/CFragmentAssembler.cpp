/*
 * Copies each fragment to its place by index and marks it in a bitmap; a status request, whose
 * index equals the count, triggers the offer of a complete confirmed message. The caller calls
 * MarkDelivered once it has taken an offer, which stops later repeats from offering the message
 * again.
 */
#include "p2p/CFragmentAssembler.h"

#include <cstring>

namespace p2p {

bool CFragmentAssembler::Complete() const {
    // The low byte gets one bit per fragment from the top: a count of 3 gives 0xFF00 >> 3 =
    // 0x1FE0, so 0xE0.
    uint8_t all = static_cast<uint8_t>(0xFF00u >> m_count);
    return m_started && (m_bitmap & all) == all;
}

FragmentStatus CFragmentAssembler::Status(uint8_t attempt) const {
    FragmentStatus status;
    status.number = m_number;
    status.count = m_count;
    status.attempt = attempt;
    status.bitmap = m_bitmap;
    return status;
}

CFragmentAssembler::Action CFragmentAssembler::OnDatagram(uint8_t* data, size_t length) {
    Action action;
    FragmentHeader header;
    const uint8_t* payload = nullptr;
    size_t size = 0;
    if (!ParseFragment(data, length, header, &payload, &size)) return action;
    if (!m_started || header.number != m_number) {
        m_started = true;
        m_number = header.number;
        m_count = header.count;
        m_total = header.total;
        m_channel = header.channel;
        m_subChannel = header.subChannel;
        m_delivered = false;
        m_bitmap = 0;
    } else if (header.count != m_count || header.total != m_total || header.channel != m_channel ||
               header.subChannel != m_subChannel) {
        return action;  // not of this message
    }
    if (header.index == header.count) {
        action.deliver = Complete() && !m_delivered;
        action.answerStatus = true;
        return action;
    }
    std::memcpy(m_data.data() + static_cast<size_t>(header.index) * kFragmentPayloadMax, payload, size);
    m_bitmap = static_cast<uint8_t>(m_bitmap | FragmentBit(header.index));
    // An unconfirmed message is sent without a status request, so its last missing fragment makes
    // the offer.
    action.deliver = header.confirmed == 0 && Complete() && !m_delivered;
    return action;
}

}  // namespace p2p
