#pragma once
// Frames of a "ZPF-GENERIC" stream (codec 31).
#include "stream/sinks/ZFrameSink.h"

class ZGenericFrameSink : public ZFrameSink {
public:
    ZGenericFrameSink(rtsp::UsageEnvironment& env, ZStreamHandle sessionId, ZStreamFrameCallback callback, void* user);
    ~ZGenericFrameSink() override;

protected:
    void DeliverFrame(const RtpFrame& frame) override;
};
