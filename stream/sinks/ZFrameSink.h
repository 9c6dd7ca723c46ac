#pragma once
// The frame sinks: each pulls frames from its source into one buffer with a
// ZFrameHeader in front, checks them, fills the header and hands the block to
// the caller's frame callback. The buffer is allocated once and reused; only
// the generic sink's buffer grows, up to kMaxFramePayload.
#include <cstdint>
#include <vector>

#include "rtsp/MediaSink.h"
#include "stream/KolStream.h"
#include "stream/ZFrameHeader.h"

class ZFramedRTPSource;

class ZFrameSink : public rtsp::MediaSink {
public:
    // No frame grows a buffer beyond this, whatever its header extension says.
    static constexpr size_t kMaxFramePayload = 8u << 20;

    ZFrameSink(rtsp::UsageEnvironment& env, size_t bufferSize, ZStreamHandle sessionId,
               ZStreamFrameCallback callback, void* user);
    ~ZFrameSink() override;

    // Grows the payload area to `payloadSize` bytes keeping its contents; null
    // (and nothing changed) when refused.
    uint8_t* GrowBuffer(size_t payloadSize);
    const ZFrameHeader& Header() const { return *HeaderPtr(); }

protected:
    bool ContinuePlaying() override;
    void AfterGettingFrame(unsigned frameSize, unsigned truncated, timeval presentationTime);
    virtual void DeliverFrame(size_t frameSize) { (void)frameSize; }
    // Hands the block to the caller: header and `totalLength` - 32 bytes.
    void Emit(size_t totalLength);
    const ZFramedRTPSource* FramedSource() const;

    ZFrameHeader* HeaderPtr() { return reinterpret_cast<ZFrameHeader*>(buffer_.data()); }
    const ZFrameHeader* HeaderPtr() const { return reinterpret_cast<const ZFrameHeader*>(buffer_.data()); }
    uint8_t* Payload() { return buffer_.data() + sizeof(ZFrameHeader); }
    size_t PayloadCapacity() const { return buffer_.size() - sizeof(ZFrameHeader); }

    ZStreamHandle sessionId_;
    ZStreamFrameCallback callback_;
    void* user_;
    uint32_t counter_ = 0;

private:
    std::vector<uint8_t> buffer_;
};
