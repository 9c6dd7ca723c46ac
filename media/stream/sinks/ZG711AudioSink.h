#pragma once
// G.711 frames (codec 21 A-law, 22 µ-law).
#include "stream/sinks/ZFrameSink.h"

class ZG711AudioSink : public ZFrameSink {
public:
    ZG711AudioSink(rtsp::UsageEnvironment& env, uint32_t codec, ZStreamHandle sessionId, ZStreamFrameCallback callback,
                   void* user);
    ~ZG711AudioSink() override;

protected:
    void DeliverFrame(const RtpFrame& frame) override;
};
