#pragma once
// Turns a sequence of RTP packets into whole frames: checks sequence numbers,
// follows unit and frame boundaries, drops damaged frames, and copies each
// payload once into the frame sink's payload area.
//
// A frame of a stream with the maker's header extension ends at the packet
// that completes a unit and carries the marker bit. A frame of any other
// stream is the run of packets with one timestamp; it is handed on when the
// first packet of the next timestamp arrives.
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

    uint32_t PacketCount() const { return packetCount_; }
    static void PresentationTime(uint32_t timestamp, uint32_t clockRate, uint32_t& seconds, uint32_t& microseconds);

private:
    bool HandleLoss(const ReceivedRtpPacket& packet);
    bool HandleSequenceGap(const ReceivedRtpPacket& packet);
    void CompleteFrameWithoutExtension(const ReceivedRtpPacket& packet);
    void CompleteFrameWithExtension(const ReceivedRtpPacket& packet);
    void HandleSpecialHeaderFailure(const ReceivedRtpPacket& packet);
    void EnterLoss(const ReceivedRtpPacket& packet);
    void DropFrame();
    void Deliver(uint32_t timestamp);
    void DeliverEndOfStream();
    void HandOn();
    void ResetForNextFrame();
    void NoteTimestamp(uint32_t timestamp);
    bool Extended() const { return rules_.Info().extended; }

    RtpPayloadRules& rules_;
    IRtpFrameTarget* target_ = nullptr;
    uint8_t payloadFormat_;
    uint32_t clockRate_;

    RtpUnitFlags flags_;
    size_t frameSize_ = 0;  // F
    size_t truncated_ = 0;  // T
    bool firstPacket_ = true;
    uint16_t expected_ = 0;       // E
    bool inLoss_ = false;         // L
    uint16_t lossNext_ = 0;       // N
    bool unitOpen_ = false;       // U
    size_t unitStart_ = 0;        // S
    uint32_t lastTimestamp_ = 0;  // P; meaningful once hasLastTimestamp_ (0 is a timestamp like any other)
    bool hasLastTimestamp_ = false;
    bool previousFrameCompleted_ = true;  // C
    uint32_t packetCount_ = 0;
    uint32_t seconds_ = 0;
    uint32_t microseconds_ = 0;
};
