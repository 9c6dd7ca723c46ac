#pragma once
// The frame sinks: each takes frames from its source into one buffer with a
// ZFrameHeader in front, checks them, fills the header and hands the block to
// the caller's frame callback (the hand-off contract is in RtpFrameTarget.h).
// The buffer is allocated once and reused; only the generic sink's buffer
// grows, up to kMaxFramePayload.
#include <cstdint>
#include <vector>

#include "rtsp/MediaSink.h"
#include "stream/KolStream.h"
#include "stream/ZFrameHeader.h"
#include "stream/rtp/RtpFrameTarget.h"

class ZFramedRTPSource;

class ZFrameSink : public rtsp::MediaSink, private IRtpFrameTarget {
public:
    // No frame grows a buffer beyond this, whatever its header extension says.
    static constexpr size_t kMaxFramePayload = 8u << 20;

    ZFrameSink(rtsp::UsageEnvironment& env, size_t bufferSize, ZStreamHandle sessionId, ZStreamFrameCallback callback,
               void* user);
    ~ZFrameSink() override;

    // Plays kolstream's own source: its frames and their facts come to
    // DeliverFrame.
    bool StartPlaying(ZFramedRTPSource& source, AfterPlayingFunc afterPlaying);
    // Plays any other source: its frames are taken and discarded.
    bool StartPlaying(rtsp::MediaSource& source, AfterPlayingFunc afterPlaying);
    void StopPlaying() override;

    // Grows the payload area to `payloadSize` bytes keeping its contents; null
    // (and nothing changed) when refused.
    uint8_t* GrowBuffer(size_t payloadSize);
    const ZFrameHeader& Header() const { return *HeaderPtr(); }

protected:
    bool ContinuePlaying() override;
    // A whole frame is in Payload(); the header's time is already set.
    virtual void DeliverFrame(const RtpFrame& frame) { (void)frame; }
    // Hands the block to the caller: header and `totalLength` - 32 bytes.
    void Emit(size_t totalLength);

    ZFrameHeader* HeaderPtr() { return reinterpret_cast<ZFrameHeader*>(m_buffer.data()); }
    const ZFrameHeader* HeaderPtr() const { return reinterpret_cast<const ZFrameHeader*>(m_buffer.data()); }
    uint8_t* Payload() { return m_buffer.data() + sizeof(ZFrameHeader); }
    size_t PayloadCapacity() const override { return m_buffer.size() - sizeof(ZFrameHeader); }

    ZStreamHandle m_sessionId;
    ZStreamFrameCallback m_callback;
    void* m_user;
    uint32_t m_counter = 0;

private:
    uint8_t* PayloadArea() override { return Payload(); }
    bool GrowPayload(size_t payloadSize) override { return GrowBuffer(payloadSize) != nullptr; }
    void OnFrame(const RtpFrame& frame) override;
    void WarnTruncated(size_t truncated);
    void OnClosed();

    std::vector<uint8_t> m_buffer;
    ZFramedRTPSource* m_frames = nullptr;  // the source, when it is kolstream's own
};
