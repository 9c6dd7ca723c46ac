#include "stream/rtp/RtpFrameAssembler.h"

#include "stream/log/KsLog.h"
#include "stream/rtp/RtpFrameTarget.h"

RtpFrameAssembler::RtpFrameAssembler(RtpPayloadRules& rules, uint8_t payloadFormat, uint32_t clockRate)
    : m_rules(rules), m_payloadFormat(payloadFormat), m_clockRate(clockRate) {}

void RtpFrameAssembler::SetTarget(IRtpFrameTarget* target) {
    if (!target && m_target) {
        m_inLoss = false;
        m_previousFrameCompleted = false;
        ResetForNextFrame();
    }
    m_target = target;
}

void RtpFrameAssembler::PresentationTime(uint32_t timestamp, uint32_t clockRate, uint32_t& seconds,
                                         uint32_t& microseconds) {
    // The raw RTP clock in seconds with millisecond resolution; a clock rate
    // from the SDP below 1000 Hz has no millisecond step and gives no fraction.
    seconds = clockRate ? timestamp / clockRate : 0;
    uint32_t perMillisecond = clockRate / 1000;
    microseconds = perMillisecond ? (timestamp / perMillisecond) * 1000 - seconds * 1000000 : 0;
}

void RtpFrameAssembler::HandlePacket(uint8_t* bytes, size_t size) {
    if (!m_target) return;
    ReceivedRtpPacket packet;
    if (!packet.Parse(bytes, size)) {
        KsDebug("not an RTP packet or incomplete, %zu bytes, dropped.\r\n", size);
        return;
    }
    if (packet.HasOwnExtension() && packet.ExtFrameType() == kFrameTypeEndOfStream) {
        DeliverFinishedFrameWithoutExtension();
        if (!m_target) return;  // the sink stopped while it took the frame
        KsTrace("This is last RTP packet frame_type = %u pay_load = %d.\n", kFrameTypeEndOfStream, packet.payloadType);
        m_rules.ReadEndOfStreamExtension(packet);
        KsTrace("handle last rtp packet, frameSize = %zu, dataSize = %zu.\n", m_frameSize, size);
        DeliverEndOfStream();
        return;
    }
    if (!packet.HasPayload()) {
        KsDebug("incomplete RTP packet(with extension), only %zu bytes, dropped.\r\n", size);
        return;
    }
    ++m_packetCount;
    if (m_firstPacket) {
        m_expected = packet.sequenceNumber;
        m_firstPacket = false;
    }
    if (m_inLoss && !HandleLoss(packet)) return;
    if (packet.sequenceNumber != m_expected && !HandleSequenceGap(packet)) return;

    if (!Extended()) {
        CompleteFrameWithoutExtension(packet);
        if (!m_target) return;  // the sink stopped while it took the frame
    }

    size_t special = 0;
    if (!m_rules.ProcessSpecialHeader(packet, *m_target, m_flags, special) || special > packet.PayloadSize()) {
        HandleSpecialHeaderFailure(packet);
        return;
    }
    uint8_t* area = m_target->PayloadArea();
    const size_t capacity = m_target->PayloadCapacity();
    if (m_flags.begins) {
        m_unitOpen = true;
        if (capacity - m_frameSize < 4) {
            KsWarning("#############The frame is error, fFrameSize = %zu.\n", m_frameSize);
            EnterLoss(packet);
            return;
        }
        if (packet.payloadType == m_payloadFormat)
            m_frameSize += m_rules.BeginFrameUnit(area + m_frameSize, capacity - m_frameSize);
    }
    size_t truncated = 0;
    size_t copied = m_rules.CopyPayload(area + m_frameSize, capacity - m_frameSize, packet.Payload() + special,
                                        packet.PayloadSize() - special, truncated);
    if (truncated > 0) {
        if (!Extended()) {
            KsWarning("#############The frame is error, fFrameSize = %zu.\n", m_frameSize);
            EnterLoss(packet);
            return;
        }
        m_truncated += truncated;
    }
    m_frameSize += copied;

    if (Extended()) CompleteFrameWithExtension(packet);
    m_lastPacketHadMarker = packet.marker;
    NoteTimestamp(packet.timestamp);
    m_expected = static_cast<uint16_t>(packet.sequenceNumber + 1);
}

// Returns true when the packet ends the loss and is to be used.
bool RtpFrameAssembler::HandleLoss(const ReceivedRtpPacket& packet) {
    const uint16_t seq = packet.sequenceNumber;
    if (Extended()) {
        if (seq == m_lossNext) {
            KsDebug("PacketLossInFragmentedFrame is True, discard packet(%d).\r\n", seq);
            ++m_lossNext;
            if (packet.hasExtension && packet.marker) {
                m_expected = m_lossNext;
                KsDebug("Last frame loss compelete, continue to receive next frame rtp packet.\n");
                m_inLoss = false;
                m_unitOpen = false;
                DropFrame();
            }
            NoteTimestamp(packet.timestamp);
            return false;
        }
        // Another gap: the damaged frame is gone; take this packet as a new start.
        m_inLoss = false;
        m_expected = seq;
        return true;
    }
    // Without frame information a damaged frame is everything of its
    // timestamp. The first packet of a new timestamp that follows in sequence
    // starts the next frame; after another gap that frame may lack its head
    // too, so it is skipped as well.
    if (seq == m_lossNext && packet.timestamp != m_lastTimestamp) {
        KsDebug("Last frame loss compelete, continue to receive next frame rtp packet.\n");
        m_inLoss = false;
        m_unitOpen = false;
        DropFrame();
        m_expected = seq;
        return true;
    }
    KsDebug("PacketLossInFragmentedFrame is True, discard packet(%d).\r\n", seq);
    m_lossNext = static_cast<uint16_t>(seq + 1);
    NoteTimestamp(packet.timestamp);
    return false;
}

// Returns true when the packet is to be used after the gap.
bool RtpFrameAssembler::HandleSequenceGap(const ReceivedRtpPacket& packet) {
    if (Extended() && !((!m_hasLastTimestamp || packet.timestamp == m_lastTimestamp) && !m_previousFrameCompleted)) {
        // The frame being built is incomplete; the frame-length check of the
        // sink catches what the remaining packets form.
        KsDebug("Incorrect packet seqNo(%d), but we're expecting seqNo %d, but this is next frame rtp packet.\n",
                packet.sequenceNumber, m_expected);
        m_expected = packet.sequenceNumber;
        DropFrame();
        return true;
    }
    KsDebug("Incorrect packet seqNo(%d), but we're expecting seqNo %d, discard packet.\n", packet.sequenceNumber,
            m_expected);
    EnterLoss(packet);
    return false;
}

void RtpFrameAssembler::CompleteFrameWithoutExtension(const ReceivedRtpPacket& packet) {
    if (!m_flags.completes || !m_hasLastTimestamp) return;
    if (!m_unitOpen) {
        KsDebug("Checked slice end, but didn't find slice header, discard packet, seqNo = %d.\n",
                packet.sequenceNumber);
        return;
    }
    m_rules.EndFrameUnit(m_target->PayloadArea() + m_frameSize);
    if (packet.timestamp != m_lastTimestamp) {
        m_unitOpen = false;
        Deliver(m_lastTimestamp);
    }
}

// Without frame information a frame is otherwise handed on only when the next
// timestamp arrives; the end of the stream must not swallow the last one. Only
// a frame whose last packet completed a unit and carried the marker bit counts
// as finished; anything else goes on with the end-of-stream frame as before.
void RtpFrameAssembler::DeliverFinishedFrameWithoutExtension() {
    if (Extended() || m_inLoss || !m_unitOpen || !m_flags.completes || !m_lastPacketHadMarker || m_frameSize == 0)
        return;
    m_rules.EndFrameUnit(m_target->PayloadArea() + m_frameSize);
    m_unitOpen = false;
    Deliver(m_lastTimestamp);
}

void RtpFrameAssembler::CompleteFrameWithExtension(const ReceivedRtpPacket& packet) {
    if (!m_flags.completes) return;
    if (!m_unitOpen) {
        KsDebug("Checked slice end, but didn't find slice header, discard packet, seqNo = %d.\n",
                packet.sequenceNumber);
        return;
    }
    m_rules.EndFrameUnit(m_target->PayloadArea() + m_frameSize);
    m_unitOpen = false;
    if (packet.marker) Deliver(packet.timestamp);
}

void RtpFrameAssembler::HandleSpecialHeaderFailure(const ReceivedRtpPacket& packet) {
    KsDebug("processSpecialHeader Failed, discard packet, seqNo = %d.\n", packet.sequenceNumber);
    if (Extended() && packet.hasExtension && packet.marker) {
        // The damaged frame ends with this packet.
        m_expected = static_cast<uint16_t>(packet.sequenceNumber + 1);
        m_unitOpen = false;
        DropFrame();
        NoteTimestamp(packet.timestamp);
        return;
    }
    EnterLoss(packet);
}

void RtpFrameAssembler::EnterLoss(const ReceivedRtpPacket& packet) {
    m_inLoss = true;
    m_lossNext = static_cast<uint16_t>(packet.sequenceNumber + 1);
    NoteTimestamp(packet.timestamp);
    m_unitOpen = false;
    DropFrame();
}

void RtpFrameAssembler::DropFrame() {
    m_frameSize = 0;
    m_truncated = 0;
    m_lastPacketHadMarker = false;
    m_rules.OnFrameReset();
}

void RtpFrameAssembler::NoteTimestamp(uint32_t timestamp) {
    m_lastTimestamp = timestamp;
    m_hasLastTimestamp = true;
}

void RtpFrameAssembler::ResetForNextFrame() {
    DropFrame();
    m_flags = RtpUnitFlags();
}

void RtpFrameAssembler::Deliver(uint32_t timestamp) {
    PresentationTime(timestamp, m_clockRate, m_seconds, m_microseconds);
    m_previousFrameCompleted = true;
    HandOn();
}

void RtpFrameAssembler::DeliverEndOfStream() {
    m_unitOpen = false;
    HandOn();
}

void RtpFrameAssembler::HandOn() {
    RtpFrame frame;
    frame.size = m_frameSize;
    frame.truncated = m_truncated;
    frame.seconds = m_seconds;
    frame.microseconds = m_microseconds;
    frame.info = m_rules.Info();
    ResetForNextFrame();
    m_target->OnFrame(frame);
}
