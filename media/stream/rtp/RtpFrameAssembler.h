#pragma once
// Turns a sequence of RTP packets into whole frames: checks sequence numbers,
// follows unit and frame boundaries, drops damaged frames, and copies each
// payload once into the frame sink's payload area.
//
// A frame of a stream with the maker's header extension ends at the packet
// that completes a unit and carries the marker bit. A frame of any other
// stream is the run of packets with one timestamp; it is handed on when the
// first packet of the next timestamp arrives, or, when its last packet carried
// the marker bit, when the end-of-stream packet arrives.
#include <cstddef>
#include <cstdint>

#include "stream/rtp/ReceivedRtpPacket.h"
#include "stream/rtp/RtpPayloadRules.h"

class IRtpFrameTarget;

class RtpFrameAssembler {
public:
    RtpFrameAssembler(RtpPayloadRules& rules, uint8_t payloadFormat, uint32_t clockRate);

    // The sink asks for frames into its payload area (null: stop).
    void SetTarget(IRtpFrameTarget* target);
    // One whole packet, as received. Its bytes may be changed.
    void HandlePacket(uint8_t* bytes, size_t size);

    uint32_t PacketCount() const { return m_packetCount; }
    static void PresentationTime(uint32_t timestamp, uint32_t clockRate, uint32_t& seconds, uint32_t& microseconds);

private:
    bool HandleLoss(const ReceivedRtpPacket& packet);
    bool HandleSequenceGap(const ReceivedRtpPacket& packet);
    void CompleteFrameWithoutExtension(const ReceivedRtpPacket& packet);
    void DeliverFinishedFrameWithoutExtension();
    void CompleteFrameWithExtension(const ReceivedRtpPacket& packet);
    void HandleSpecialHeaderFailure(const ReceivedRtpPacket& packet);
    void EnterLoss(const ReceivedRtpPacket& packet);
    void DropFrame();
    void Deliver(uint32_t timestamp);
    void DeliverEndOfStream();
    void HandOn();
    void ResetForNextFrame();
    void NoteTimestamp(uint32_t timestamp);
    bool Extended() const { return m_rules.Info().extended; }

    RtpPayloadRules& m_rules;
    IRtpFrameTarget* m_target = nullptr;
    uint8_t m_payloadFormat;
    uint32_t m_clockRate;

    RtpUnitFlags m_flags;
    size_t m_frameSize = 0;  // F
    size_t m_truncated = 0;  // T
    bool m_firstPacket = true;
    uint16_t m_expected = 0;       // E
    bool m_inLoss = false;         // L
    uint16_t m_lossNext = 0;       // N
    bool m_unitOpen = false;       // U
    uint32_t m_lastTimestamp = 0;  // P; meaningful once m_hasLastTimestamp (0 is a timestamp like any other)
    bool m_hasLastTimestamp = false;
    bool m_previousFrameCompleted = true;  // C
    bool m_lastPacketHadMarker = false;    // of the last packet added to the frame being built
    uint32_t m_packetCount = 0;
    uint32_t m_seconds = 0;
    uint32_t m_microseconds = 0;
};
