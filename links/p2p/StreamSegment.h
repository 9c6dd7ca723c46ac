#pragma once
// One preallocated buffer of the stream transport: a data datagram (16-byte
// header and payload) with the bookkeeping of its place in the stream.
#include "p2p/StreamWire.h"

#include <cstdint>

namespace p2p {

struct StreamSegment {
    uint32_t sequence = 0;
    uint16_t length = 0;      // payload bytes
    uint16_t readOffset = 0;  // payload bytes already read (receive side)
    bool endOfWrite = false;
    bool retransmit = false;  // listed missing by the peer (send side)
    uint8_t datagram[kStreamDatagramMax] = {};
};

// What one buffer of a window costs: the datagram and its bookkeeping.
constexpr int kSegmentBytes = 1412;

}  // namespace p2p
