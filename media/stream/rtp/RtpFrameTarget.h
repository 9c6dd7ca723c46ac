#pragma once
// The media hand-off: how a reassembled frame reaches its sink, and from the
// sink the caller's frame callback. Play windows and every later consumer of
// kolstream frames follow the same contract.
//
// Ownership. The sink owns the payload area and the block it hands to the
// caller (a ZFrameHeader followed by the payload). The reassembly only writes
// into the area; the caller only reads the block.
//
// Thread. Everything runs on the stream thread that owns the session (the pool
// thread in mode 0, the stream's own thread in mode 1): packet reading,
// reassembly, OnFrame and the caller's ZStreamFrameCallback. No lock is taken.
//
// Validity. The bytes of a frame are valid only during OnFrame, and the block
// only during the caller's callback; the next frame is written into the same
// memory. GrowPayload may move the area: read PayloadArea() again after it.
// Whoever needs a frame later copies it inside the call.
//
// Queues and what each drops (nothing waits anywhere):
// - Socket receive buffer (UDP, raised to at least 128 KiB): when full the
//   kernel drops packets; the reassembly sees the sequence gap and drops the
//   damaged frame. Over TCP (interleaved, back-connect) flow control holds the
//   server back instead.
// - Interleaved packets waiting for the source (rtsp::RtpInterface): at most
//   256 packets or 2 MiB; a packet beyond is dropped (and counted), which the
//   reassembly again sees as a gap.
// - Packet buffer: one packet of at most 15000 bytes; a longer one is skipped
//   whole.
// - Frames: one frame at a time in the sink's area, no frame queue. While
//   OnFrame and the callback run no packet is read, so a slow callback ends in
//   the socket buffer's drops above. Area sizes: H.264 1 MiB, generic 2 MiB
//   (grown to the frame length its extension gives, at most 8 MiB), G.711
//   4 KiB. A standard frame beyond the area is dropped; a frame with the
//   maker's extension is cut and its lost bytes counted (`truncated`): the
//   H.264 and generic sinks then drop it by its declared length, G.711 hands
//   it on cut.
#include <cstddef>
#include <cstdint>

// Frame information of the maker's header extension, as last read from the
// packets of the frame.
struct RtpFrameInfo {
    bool extended = false;  // the stream carries the maker's extension
    uint32_t frameType = 0;
    uint32_t frameNumber = 0;
    uint32_t frameLength = 0;  // as the extension declares it
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t previousWidth = 0;
    uint16_t previousHeight = 0;
    uint16_t rate = 0;  // audio frames per second, or the generic media format number
};

// One whole frame in the target's payload area, with its facts.
struct RtpFrame {
    size_t size = 0;       // bytes at the start of the payload area
    size_t truncated = 0;  // bytes that did not fit and are lost
    uint32_t seconds = 0;  // presentation time from the RTP clock
    uint32_t microseconds = 0;
    RtpFrameInfo info;
};

// Implemented by the sink; the reassembly writes each frame straight into it.
class IRtpFrameTarget {
public:
    virtual ~IRtpFrameTarget() = default;
    virtual uint8_t* PayloadArea() = 0;
    virtual size_t PayloadCapacity() const = 0;
    // Grows the payload area to at least the given size, keeping its bytes.
    // False (and nothing changed) when it cannot or must not grow that far.
    virtual bool GrowPayload(size_t payloadSize) = 0;
    // A whole frame is in the payload area (see the contract above).
    virtual void OnFrame(const RtpFrame& frame) = 0;
};
