#pragma once
// H.264 access units (codec 11): type from the extension, else 1 when the
// first unit is a sequence or picture parameter set, 2 otherwise.
#include "stream/ZFrameSink.h"

class ZH264FrameVideoSink : public ZFrameSink {
public:
    ZH264FrameVideoSink(rtsp::UsageEnvironment& env, ZStreamHandle sessionId, ZStreamFrameCallback callback,
                        void* user);
    ~ZH264FrameVideoSink() override;

protected:
    void DeliverFrame(size_t frameSize) override;

private:
    bool firstSizeChange_ = true;
};
