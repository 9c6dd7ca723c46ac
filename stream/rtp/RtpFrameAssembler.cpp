/*
 * Builds frames from RTP packets directly in the target's payload area and tells the target when
 * one is ready. HandlePacket checks the sequence, lets the payload rules describe and copy the
 * payload, and reaches HandOn through Deliver. With extension data a marker packet completes the
 * frame; without it a frame ends when a packet of another timestamp arrives. Once EnterLoss has
 * dropped a damaged frame, HandleLoss skips packets until a new one can start. SetTarget must come
 * first, since packets are ignored without a target.
 */
#include "stream/rtp/RtpFrameAssembler.h"

#include "stream/log/KsLog.h"
#include "stream/rtp/RtpFrameTarget.h"

RtpFrameAssembler::RtpFrameAssembler(RtpPayloadRules& rules, uint8_t payloadFormat, uint32_t clockRate)
    : rules_(rules), payloadFormat_(payloadFormat), clockRate_(clockRate) {}

void RtpFrameAssembler::SetTarget(IRtpFrameTarget* target) {
    // Only clearing the target discards the frame in progress; replacing one target by another
    // keeps the state.
    if (!target && target_) {
        inLoss_ = false;
        previousFrameCompleted_ = false;
        ResetForNextFrame();
    }
    target_ = target;
}

void RtpFrameAssembler::PresentationTime(uint32_t timestamp, uint32_t clockRate, uint32_t& seconds,
                                         uint32_t& microseconds) {
    // The raw RTP clock in seconds with millisecond resolution; a clock rate
    // from the SDP below 1000 Hz has no millisecond step and gives no fraction.
    seconds = clockRate ? timestamp / clockRate : 0;
    uint32_t perMillisecond = clockRate / 1000;
    // At 90000 Hz a timestamp of 180090 gives 2 seconds and 2001 milliseconds in all, so 1000
    // microseconds. Both products may wrap for large timestamps, but the wrap cancels out in their
    // unsigned difference.
    microseconds = perMillisecond ? (timestamp / perMillisecond) * 1000 - seconds * 1000000 : 0;
}

void RtpFrameAssembler::HandlePacket(uint8_t* bytes, size_t size) {
    if (!target_) return;
    ReceivedRtpPacket packet;
    if (!packet.Parse(bytes, size)) {
        KsDebug("not an RTP packet or incomplete, %zu bytes, dropped.\r\n", size);
        return;
    }
    // Tested ahead of the payload and sequence checks, so that the end gets through without a
    // payload, out of order or in the middle of a loss.
    if (packet.HasOwnExtension() && packet.ExtFrameType() == kFrameTypeEndOfStream) {
        KsTrace("This is last RTP packet frame_type = %u pay_load = %d.\n", kFrameTypeEndOfStream, packet.payloadType);
        rules_.ReadEndOfStreamExtension(packet);
        KsTrace("handle last rtp packet, frameSize = %zu, dataSize = %zu.\n", frameSize_, size);
        DeliverEndOfStream();
        return;
    }
    if (!packet.HasPayload()) {
        KsDebug("incomplete RTP packet(with extension), only %zu bytes, dropped.\r\n", size);
        return;
    }
    ++packetCount_;
    if (firstPacket_) {
        expected_ = packet.sequenceNumber;
        firstPacket_ = false;
    }
    // Loss comes first: when HandleLoss accepts a packet it sets expected_ to that packet's
    // number, so the gap test below lets it pass.
    if (inLoss_ && !HandleLoss(packet)) return;
    if (packet.sequenceNumber != expected_ && !HandleSequenceGap(packet)) return;

    // flags_ still describes an earlier packet here, so this closes that packet's unit before
    // ProcessSpecialHeader sets the flags anew.
    if (!Extended()) {
        CompleteFrameWithoutExtension(packet);
        if (!target_) return;  // the sink stopped while it took the frame
    }

    size_t special = 0;
    // The size test keeps the subtraction in CopyPayload's arguments from wrapping below zero.
    if (!rules_.ProcessSpecialHeader(packet, *target_, flags_, special) || special > packet.PayloadSize()) {
        HandleSpecialHeaderFailure(packet);
        return;
    }
    uint8_t* area = target_->PayloadArea();
    const size_t capacity = target_->PayloadCapacity();
    if (flags_.begins) {
        unitOpen_ = true;
        unitStart_ = frameSize_;
        // The unsigned difference relies on frameSize_ staying within capacity; past it the result
        // would be huge and the test would not catch it.
        if (capacity - frameSize_ < 4) {
            KsWarning("#############The frame is error, fFrameSize = %zu.\n", frameSize_);
            EnterLoss(packet);
            return;
        }
        if (packet.payloadType == payloadFormat_)
            frameSize_ += rules_.BeginFrameUnit(area + frameSize_, capacity - frameSize_);
    }
    size_t truncated = 0;
    size_t copied = rules_.CopyPayload(area + frameSize_, capacity - frameSize_, packet.Payload() + special,
                                       packet.PayloadSize() - special, truncated);
    // Without an extension there is no frame length by which the sink could notice the cut, so the
    // frame is given up. With one, the count travels on in the frame.
    if (truncated > 0) {
        if (!Extended()) {
            KsWarning("#############The frame is error, fFrameSize = %zu.\n", frameSize_);
            EnterLoss(packet);
            return;
        }
        truncated_ += truncated;
    }
    frameSize_ += copied;

    // The sink may clear target_ during this call, so nothing after it may use the target.
    if (Extended()) CompleteFrameWithExtension(packet);
    NoteTimestamp(packet.timestamp);
    expected_ = static_cast<uint16_t>(packet.sequenceNumber + 1);
}

// Returns true when the packet ends the loss and is to be used.
bool RtpFrameAssembler::HandleLoss(const ReceivedRtpPacket& packet) {
    const uint16_t seq = packet.sequenceNumber;
    if (Extended()) {
        // A loss at 100 makes lossNext_ 101. Packets 101 and 102 are dropped, and if 102 carries
        // the marker, 103 is expected as the start of the next frame.
        if (seq == lossNext_) {
            KsDebug("PacketLossInFragmentedFrame is True, discard packet(%d).\r\n", seq);
            ++lossNext_;
            if (packet.hasExtension && packet.marker) {
                expected_ = lossNext_;
                KsDebug("Last frame loss compelete, continue to receive next frame rtp packet.\n");
                inLoss_ = false;
                unitOpen_ = false;
                DropFrame();
            }
            NoteTimestamp(packet.timestamp);
            return false;
        }
        // Another gap: the damaged frame is gone; take this packet as a new start.
        inLoss_ = false;
        expected_ = seq;
        return true;
    }
    // Without frame information a damaged frame is everything of its
    // timestamp. The first packet of a new timestamp that follows in sequence
    // starts the next frame; after another gap that frame may lack its head
    // too, so it is skipped as well.
    if (seq == lossNext_ && packet.timestamp != lastTimestamp_) {
        KsDebug("Last frame loss compelete, continue to receive next frame rtp packet.\n");
        inLoss_ = false;
        unitOpen_ = false;
        DropFrame();
        expected_ = seq;
        return true;
    }
    KsDebug("PacketLossInFragmentedFrame is True, discard packet(%d).\r\n", seq);
    lossNext_ = static_cast<uint16_t>(seq + 1);
    NoteTimestamp(packet.timestamp);
    return false;
}

// Returns true when the packet is to be used after the gap.
bool RtpFrameAssembler::HandleSequenceGap(const ReceivedRtpPacket& packet) {
    // With frame information, a new timestamp or an earlier delivered frame lets the packet be
    // used at once. Otherwise it is given up along with the frame.
    if (Extended() && !((!hasLastTimestamp_ || packet.timestamp == lastTimestamp_) && !previousFrameCompleted_)) {
        // The frame being built is incomplete; the frame-length check of the
        // sink catches what the remaining packets form.
        KsDebug("Incorrect packet seqNo(%d), but we're expecting seqNo %d, but this is next frame rtp packet.\n",
                packet.sequenceNumber, expected_);
        expected_ = packet.sequenceNumber;
        DropFrame();
        return true;
    }
    KsDebug("Incorrect packet seqNo(%d), but we're expecting seqNo %d, discard packet.\n", packet.sequenceNumber,
            expected_);
    EnterLoss(packet);
    return false;
}

void RtpFrameAssembler::CompleteFrameWithoutExtension(const ReceivedRtpPacket& packet) {
    if (!flags_.completes || !hasLastTimestamp_) return;
    if (!unitOpen_) {
        KsDebug("Checked slice end, but didn't find slice header, discard packet, seqNo = %d.\n",
                packet.sequenceNumber);
        return;
    }
    rules_.EndFrameUnit(target_->PayloadArea() + frameSize_);
    // The same timestamp means that more units of this frame follow. Only a new one delivers,
    // under the timestamp of the packets the frame was built from.
    if (packet.timestamp != lastTimestamp_) {
        unitOpen_ = false;
        Deliver(lastTimestamp_);
    }
}

void RtpFrameAssembler::CompleteFrameWithExtension(const ReceivedRtpPacket& packet) {
    if (!flags_.completes) return;
    if (!unitOpen_) {
        KsDebug("Checked slice end, but didn't find slice header, discard packet, seqNo = %d.\n",
                packet.sequenceNumber);
        return;
    }
    rules_.EndFrameUnit(target_->PayloadArea() + frameSize_);
    unitOpen_ = false;
    if (packet.marker) Deliver(packet.timestamp);
}

void RtpFrameAssembler::HandleSpecialHeaderFailure(const ReceivedRtpPacket& packet) {
    KsDebug("processSpecialHeader Failed, discard packet, seqNo = %d.\n", packet.sequenceNumber);
    if (Extended() && packet.hasExtension && packet.marker) {
        // The damaged frame ends with this packet.
        expected_ = static_cast<uint16_t>(packet.sequenceNumber + 1);
        unitOpen_ = false;
        DropFrame();
        NoteTimestamp(packet.timestamp);
        return;
    }
    EnterLoss(packet);
}

void RtpFrameAssembler::EnterLoss(const ReceivedRtpPacket& packet) {
    inLoss_ = true;
    lossNext_ = static_cast<uint16_t>(packet.sequenceNumber + 1);
    NoteTimestamp(packet.timestamp);
    unitOpen_ = false;
    DropFrame();
}

void RtpFrameAssembler::DropFrame() {
    frameSize_ = 0;
    truncated_ = 0;
    rules_.OnFrameReset();
}

void RtpFrameAssembler::NoteTimestamp(uint32_t timestamp) {
    lastTimestamp_ = timestamp;
    hasLastTimestamp_ = true;
}

// flags_ is cleared as well, so that CompleteFrameWithoutExtension does not see a unit end that
// was already handled.
void RtpFrameAssembler::ResetForNextFrame() {
    DropFrame();
    flags_ = RtpUnitFlags();
}

void RtpFrameAssembler::Deliver(uint32_t timestamp) {
    PresentationTime(timestamp, clockRate_, seconds_, microseconds_);
    previousFrameCompleted_ = true;
    HandOn();
}

void RtpFrameAssembler::DeliverEndOfStream() {
    // What has been gathered so far goes out even if incomplete, with the times of the last
    // delivered frame.
    unitOpen_ = false;
    HandOn();
}

void RtpFrameAssembler::HandOn() {
    RtpFrame frame;
    frame.size = frameSize_;
    frame.truncated = truncated_;
    frame.seconds = seconds_;
    frame.microseconds = microseconds_;
    frame.info = rules_.Info();
    // The reset comes after the sizes are read and before OnFrame, so a target that calls
    // SetTarget from there finds the assembler ready for a new frame.
    ResetForNextFrame();
    target_->OnFrame(frame);
}
