#pragma once
// Where a source reassembles its frames: the frame sink's payload area.
#include <cstddef>
#include <cstdint>

class IRtpFrameTarget {
public:
    virtual ~IRtpFrameTarget() = default;
    virtual uint8_t* PayloadArea() = 0;
    virtual size_t PayloadCapacity() const = 0;
    // Grows the payload area to at least the given size, keeping its bytes.
    // False (and nothing changed) when it cannot or must not grow that far.
    virtual bool GrowPayload(size_t payloadSize) = 0;
    // A whole frame of frameSize bytes is in the payload area; truncated bytes
    // did not fit. The area may be reused as soon as this returns.
    virtual void OnFrame(size_t frameSize, size_t truncated, uint32_t seconds, uint32_t microseconds) = 0;
};
